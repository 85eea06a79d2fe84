/*
 * Keeps log-in tokens in the desktop keyring, with a file of "key token" lines as the second
 * place. Load asks the keyring and waits, then tries the file; Save and Forget start keyring jobs
 * that finish on the event loop, so the keyring's outcome is not known when they return.
 * keyringWorks_ ties these together: a failed read or write clears it for the life of the object,
 * and from then on the file alone is used.
 */
#include "common/platform/TokenStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <map>

#include <qt6keychain/keychain.h>

namespace tovalo::platform {
namespace {

constexpr char kService[] = "Tovalo2";
constexpr char kFileName[] = "tokens";
constexpr qint64 kMaxFileBytes = 1 << 20;  // a few hundred lines at most; more is not ours
constexpr int kKeyringWaitMs = 5000;

// Runs one keyring job to its end; false when it failed or did not answer in time.
bool RunJob(QKeychain::Job& job) {
  // A nested event loop makes the asynchronous job look synchronous. User input is held back
  // meanwhile so that no click or key re-enters the caller; timers and other events still run.
  QEventLoop loop;
  bool done = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
  job.start();
  // If the job already finished inside start(), nothing but the timer would be left to quit the
  // loop.
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return done && job.error() == QKeychain::NoError;
}

// The file: one line per token, "key token".
std::map<QString, QByteArray> ReadLines(const QString& path) {
  std::map<QString, QByteArray> lines;
  QFile file(path);
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype space = line.indexOf(' ');
    if (space <= 0) continue;
    lines[QString::fromLatin1(line.left(space))] = line.mid(space + 1).trimmed();
  }
  return lines;
}

}  // namespace

TokenStore::TokenStore(Keyring keyring, QString folder)
    : keyring_(keyring), folder_(std::move(folder)) {
  if (folder_.isEmpty())
    folder_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                  .filePath("Tovalo2");
}

QString TokenStore::FilePath() const { return QDir(folder_).filePath(kFileName); }

// Hex keeps every byte of a name out of the file's own spaces and line ends.
QString TokenStore::Key(const std::string& server, const std::string& login) {
  // Letter case is folded first, so "Bob" and "bob" share one token: server "a" with login "Bob"
  // gives "61:626f62".
  const QByteArray s = QByteArray::fromStdString(server).toLower().toHex();
  const QByteArray l = QByteArray::fromStdString(login).toLower().toHex();
  return QString::fromLatin1(s + ":" + l);
}

std::string TokenStore::Load(const std::string& server, const std::string& login) {
  const QString key = Key(server, login);
  std::string token;
  if (KeyringRead(key, token)) return token;
  return FileRead(key);
}

void TokenStore::Save(const std::string& server, const std::string& login,
                      const std::string& token) {
  const QString key = Key(server, login);
  if (keyring_ == Keyring::Never || !keyringWorks_) {
    FileWrite(key, token);
    return;
  }
  KeyringWrite(key, token);
}

void TokenStore::Forget(const std::string& server, const std::string& login) {
  const QString key = Key(server, login);
  KeyringDelete(key);
  FileWrite(key, {});
}

bool TokenStore::KeyringRead(const QString& key, std::string& token) {
  if (keyring_ == Keyring::Never || !keyringWorks_) return false;
  QKeychain::ReadPasswordJob job(kService);
  // The job lives on the stack, so it must not delete itself.
  job.setAutoDelete(false);
  job.setKey(key);
  if (RunJob(job)) {
    token = job.textData().toStdString();
    return true;
  }
  // A missing entry is a proper answer, so the keyring stays in use.
  if (job.error() == QKeychain::EntryNotFound) return false;  // the file may hold it
  keyringWorks_ = false;
  return false;
}

void TokenStore::KeyringWrite(const QString& key, const std::string& token) {
  auto* job = new QKeychain::WritePasswordJob(kService);  // deletes itself when finished
  job->setKey(key);
  job->setTextData(QString::fromStdString(token));
  // Runs when the keyring answers, which may be after Save has returned; key and token are
  // captured by copy for that reason.
  QObject::connect(job, &QKeychain::Job::finished, &context_,
                   [this, key, token](QKeychain::Job* j) {
                     if (j->error() == QKeychain::NoError) {
                       FileWrite(key, {});  // no copy left behind in a file
                       return;
                     }
                     keyringWorks_ = false;
                     FileWrite(key, token);
                   });
  job->start();
}

void TokenStore::KeyringDelete(const QString& key) {
  if (keyring_ == Keyring::Never || !keyringWorks_) return;
  auto* job = new QKeychain::DeletePasswordJob(kService);  // deletes itself when finished
  job->setKey(key);
  job->start();
}

std::string TokenStore::FileRead(const QString& key) const {
  const auto lines = ReadLines(FilePath());
  const auto it = lines.find(key);
  return it == lines.end() ? std::string() : it->second.toStdString();
}

bool TokenStore::FileWrite(const QString& key, const std::string& token) {
  const QString path = FilePath();
  // The whole file is rewritten, so the other keys' lines are read first to carry them over.
  auto lines = ReadLines(path);
  if (token.empty()) {
    // Nothing to remove means nothing to write, so no folder or file is made just to forget a
    // token.
    if (lines.erase(key) == 0) return true;
  } else {
    lines[key] = QByteArray::fromStdString(token);
  }
  if (!QDir().mkpath(folder_)) return false;
  QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // QSaveFile writes a temporary file and puts it in place at commit(), so a failed write leaves
  // the old tokens intact.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Only the owner may read it, from the first byte on.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  for (const auto& [k, t] : lines) file.write(k.toLatin1() + ' ' + t + '\n');
  return file.commit();
}

}  // namespace tovalo::platform
