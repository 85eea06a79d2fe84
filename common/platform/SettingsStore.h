#pragma once
#include <QString>
#include <memory>

class QSettings;

namespace tovalo::platform {

// Sections and keys of the per-user store, as every program spells them.
inline constexpr char kServerSection[] = "Server";
inline constexpr char kServerNameKey[] = "ServerName";
inline constexpr char kServerPortKey[] = "ServerPort";
inline constexpr char kServerManagerPortKey[] = "ServerManagerPort";
inline constexpr char kClientSection[] = "Client";
inline constexpr char kLoginNameKey[] = "LoginName";

// The per-user settings store of application "Tovalo2", shared by every program of the
// system: $XDG_CONFIG_HOME/Tovalo2/Tovalo2.conf, a section per store section, values as
// text. Each call opens the file afresh, so a value another program wrote is seen at once.
class SettingsStore {
 public:
  SettingsStore();
  // The same layout in the given file, for tests and outside tools.
  explicit SettingsStore(QString filePath);

  // The stored text, or fallback when the key is absent.
  QString Read(const QString& section, const QString& key, const QString& fallback = {}) const;
  // The stored whole decimal number (blanks around it allowed), or fallback when the key
  // is absent or holds anything else.
  int ReadNumber(const QString& section, const QString& key, int fallback) const;

  // Stores the value and writes the file at once. False when the file could not be written.
  bool Write(const QString& section, const QString& key, const QString& value);
  // Numbers are stored as decimal text.
  bool WriteNumber(const QString& section, const QString& key, int value);

  // The file the store lives in.
  QString FilePath() const;

 private:
  std::unique_ptr<QSettings> Open() const;

  QString filePath_;  // empty: the per-user store
};

}  // namespace tovalo::platform
