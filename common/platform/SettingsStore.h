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
// Encrypted connections: the switch ("true"/"false", absent: false), the two TLS ports and
// the pinned SHA-256 fingerprint of the Doriradu's certificate.
inline constexpr char kTlsKey[] = "Tls";
inline constexpr char kServerTlsPortKey[] = "ServerTlsPort";
inline constexpr char kServerManagerTlsPortKey[] = "ServerManagerTlsPort";
inline constexpr char kFingerprintKey[] = "Fingerprint";
inline constexpr int kDefaultServerTlsPort = 5125;
inline constexpr int kDefaultServerManagerTlsPort = 5128;
inline constexpr char kClientSection[] = "Client";
inline constexpr char kLoginNameKey[] = "LoginName";

// The per-user settings store of application "Tovalo2", shared by every program of the
// system: $XDG_CONFIG_HOME/Tovalo2/Tovalo2.conf, a section per store section, values as
// text. Each call opens the file afresh, so a value another program wrote is seen at once.
// A key the user's file lacks is read from the system-wide file an administrator seeds for
// the whole office (the first Tovalo2/Tovalo2.conf in $XDG_CONFIG_DIRS, default /etc/xdg);
// writing always goes to the user's file.
class SettingsStore {
 public:
  SettingsStore();
  // The same layout in the given file, for tests and outside tools.
  explicit SettingsStore(QString filePath);

  // The stored text, or fallback when the key is absent (from both files).
  QString Read(const QString& section, const QString& key, const QString& fallback = {}) const;
  // The stored whole decimal number (blanks around it allowed), or fallback when the key
  // is absent or holds anything else.
  int ReadNumber(const QString& section, const QString& key, int fallback) const;

  // Stores the value and writes the file at once. False when the file could not be written.
  bool Write(const QString& section, const QString& key, const QString& value);
  // Numbers are stored as decimal text.
  bool WriteNumber(const QString& section, const QString& key, int value);

  // The stored "true" or "false" (any letter case; "1" and "0" too), or fallback.
  bool ReadFlag(const QString& section, const QString& key, bool fallback) const;
  bool WriteFlag(const QString& section, const QString& key, bool value);

  // The file the store lives in.
  QString FilePath() const;
  // The system-wide file the per-user store falls back to (the first that exists), or empty.
  static QString SystemWideFilePath();

 private:
  std::unique_ptr<QSettings> Open() const;

  QString filePath_;  // empty: the per-user store
};

}  // namespace tovalo::platform
