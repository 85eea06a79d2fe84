/*
 * Reads and writes settings as text in an INI-style file through a short-lived QSettings that each
 * call opens for itself, so the class holds no value between calls. Read looks in the store's own
 * file first and, for the per-user store alone, then in the system-wide one; the flag and number
 * readers parse what Read returns. Every write goes through Write, which touches the store's own
 * file only.
 */
#include "common/platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace tovalo::platform {
namespace {

constexpr char kApplication[] = "Tovalo2";

QString KeyPath(const QString& section, const QString& key) { return section + '/' + key; }

// A hand-edited value with a comma in it reads as a list; it is still one text here.
QString AsText(const QVariant& value) {
  // Without the join, toString() on a list of several items gives an empty text; a bare a,b in the
  // file comes back as "a,b".
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

std::unique_ptr<QSettings> SettingsStore::Open() const {
  if (filePath_.isEmpty()) {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                kApplication, kApplication);
    // The system-wide file is looked up here, through $XDG_CONFIG_DIRS, not through the
    // folder Qt was built with.
    settings->setFallbacksEnabled(false);
    return settings;
  }
  return std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
}

QString SettingsStore::SystemWideFilePath() {
  QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  if (dirs.trimmed().isEmpty()) dirs = QStringLiteral("/etc/xdg");
  for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
    const QString path = QDir(dir).filePath(QStringLiteral("Tovalo2/Tovalo2.conf"));
    // The first file found wins outright: a key it lacks is not looked for in later folders.
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

QString SettingsStore::Read(const QString& section, const QString& key,
                            const QString& fallback) const {
  // Validity, not emptiness, decides the fallback: a key stored as empty text still hides the
  // system-wide value.
  QVariant value = Open()->value(KeyPath(section, key));
  if (!value.isValid() && filePath_.isEmpty()) {
    const QString systemWide = SystemWideFilePath();
    if (!systemWide.isEmpty())
      value = QSettings(systemWide, QSettings::IniFormat).value(KeyPath(section, key));
  }
  return value.isValid() ? AsText(value) : fallback;
}

bool SettingsStore::ReadFlag(const QString& section, const QString& key, bool fallback) const {
  // An absent key reads as empty text, which matches neither pair and so ends at the fallback.
  const QString text = Read(section, key).trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return fallback;
}

bool SettingsStore::WriteFlag(const QString& section, const QString& key, bool value) {
  return Write(section, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

int SettingsStore::ReadNumber(const QString& section, const QString& key, int fallback) const {
  bool ok = false;
  // Base 10 makes "010" ten and rejects "0x10"; a number outside int's range fails too.
  const int number = Read(section, key).trimmed().toInt(&ok, 10);
  return ok ? number : fallback;
}

bool SettingsStore::Write(const QString& section, const QString& key, const QString& value) {
  const auto settings = Open();
  settings->setValue(KeyPath(section, key), value);
  // Writes now rather than in the destructor, so that status() can report a failed write.
  settings->sync();
  return settings->status() == QSettings::NoError;
}

bool SettingsStore::WriteNumber(const QString& section, const QString& key, int value) {
  return Write(section, key, QString::number(value));
}

QString SettingsStore::FilePath() const { return Open()->fileName(); }

}  // namespace tovalo::platform
