#pragma once
// The client's log-in tokens between runs: in the desktop's keyring where a Secret Service
// answers, else in a file only its owner can read under $XDG_DATA_HOME/Tovalo2/.
// Never a password.
#include <QObject>
#include <QString>

#include <string>

namespace tovalo::platform {

class TokenStore {
 public:
  enum class Keyring { Try, Never };
  // folder: where the file lives; empty: $XDG_DATA_HOME/Tovalo2 (or ~/.local/share/Tovalo2).
  explicit TokenStore(Keyring keyring = Keyring::Try, QString folder = {});

  // One token per Doriradu and login name; empty when none is kept.
  std::string Load(const std::string& server, const std::string& login);
  void Save(const std::string& server, const std::string& login, const std::string& token);
  void Forget(const std::string& server, const std::string& login);

  QString FilePath() const;

 private:
  static QString Key(const std::string& server, const std::string& login);
  // The keyring's answer; false when no keyring answered (the file is used then). Only the
  // read at start waits for the keyring; writes and deletes go on in the background, the
  // file taking the token when the keyring refuses it.
  bool KeyringRead(const QString& key, std::string& token);
  void KeyringWrite(const QString& key, const std::string& token);
  void KeyringDelete(const QString& key);
  std::string FileRead(const QString& key) const;
  bool FileWrite(const QString& key, const std::string& token);  // empty token: removed

  Keyring keyring_;
  bool keyringWorks_ = true;  // turns false at the first failure: no keyring this run
  QString folder_;
  QObject context_;  // keyring answers arriving after the store is gone are dropped
};

}  // namespace tovalo::platform
