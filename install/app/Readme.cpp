/*
 * Loads the read-me as text to be shown in either case: a failed open gives a message in place of
 * the contents, so the caller gets no separate error signal.
 */
#include "install/app/Readme.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "common/text/UiText.h"
#include "install/core/ProgramNames.h"

namespace tovalo::install {

QString LoadReadme(const QString& sourceDir) {
  const QString path =
      QDir(sourceDir).filePath(QString::fromUtf8(kReadmeFile.data(), kReadmeFile.size()));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QString(
               "The read-me file %1 could not be read (%2).\n\n"
               "Install can still go on; the read-me explains the choices and how the "
               "Doriradu is reached.")
        .arg(QDir::toNativeSeparators(path), file.errorString());
  }
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  // One invalid sequence rejects the whole decoding: the raw bytes are converted again from the
  // start, because the decoded text already holds replacement characters.
  if (!utf8.hasError()) return text;
  return text::FromWire(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tovalo::install
