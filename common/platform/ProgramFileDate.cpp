/*
 * Looks up when a file last changed and formats that time for display, each function building on
 * the one before.
 */
#include "common/platform/ProgramFileDate.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tovalo::platform {

QDateTime FileDateTime(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.lastModified() : QDateTime();
}

QString FileDateText(const QString& path, const QLocale& locale) {
  const QDateTime when = FileDateTime(path);
  // The invalid date of a missing file becomes empty text here.
  return when.isValid() ? locale.toString(when, QLocale::ShortFormat) : QString();
}

QString ProgramFileDateText() { return FileDateText(QCoreApplication::applicationFilePath()); }

}  // namespace tovalo::platform
