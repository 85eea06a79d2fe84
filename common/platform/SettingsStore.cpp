#include "common/platform/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace tovalo::platform {
namespace {

constexpr char kApplication[] = "Tovalo2";

QString KeyPath(const QString& section, const QString& key) { return section + '/' + key; }

// A hand-edited value with a comma in it reads as a list; it is still one text here.
QString AsText(const QVariant& value) {
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

std::unique_ptr<QSettings> SettingsStore::Open() const {
  if (filePath_.isEmpty())
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kApplication,
                                       kApplication);
  return std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
}

QString SettingsStore::Read(const QString& section, const QString& key,
                            const QString& fallback) const {
  const QVariant value = Open()->value(KeyPath(section, key));
  return value.isValid() ? AsText(value) : fallback;
}

int SettingsStore::ReadNumber(const QString& section, const QString& key, int fallback) const {
  bool ok = false;
  const int number = Read(section, key).trimmed().toInt(&ok, 10);
  return ok ? number : fallback;
}

bool SettingsStore::Write(const QString& section, const QString& key, const QString& value) {
  const auto settings = Open();
  settings->setValue(KeyPath(section, key), value);
  settings->sync();
  return settings->status() == QSettings::NoError;
}

bool SettingsStore::WriteNumber(const QString& section, const QString& key, int value) {
  return Write(section, key, QString::number(value));
}

QString SettingsStore::FilePath() const { return Open()->fileName(); }

}  // namespace tovalo::platform
