#include "common/platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tovalo::platform {
namespace {

// The same folder however it is written: through links, with "..", relative.
QString FolderIdentity(const QString& folder) {
  const QFileInfo info(folder);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString FolderKey(const QString& folder) {
  const QByteArray hash =
      QCryptographicHash::hash(FolderIdentity(folder).toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(hash.toHex().left(16));
}

// Qt makes a private one under the temporary folder when $XDG_RUNTIME_DIR is not set.
QString DefaultLockFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

SingleInstance::SingleInstance(QString program, QString lockFolder)
    : program_(std::move(program)),
      lockFolder_(lockFolder.isEmpty() ? DefaultLockFolder() : std::move(lockFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockFilePath(const QString& folder) const {
  return QDir(lockFolder_).filePath(program_ + '-' + FolderKey(folder) + ".lock");
}

bool SingleInstance::TryLock(const QString& folder) {
  const QString path = LockFilePath(folder);
  if (lock_ && lockedPath_ == path) return true;
  QDir().mkpath(lockFolder_);
  auto lock = std::make_unique<QLockFile>(path);
  // Never stale by age: the holder runs all day. A dead holder is found by its process id.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    error_ = lock->error();
    return false;
  }
  error_ = QLockFile::NoError;
  lock_ = std::move(lock);
  lockedPath_ = path;
  return true;
}

bool SingleInstance::AnotherInstanceRuns(const QString& folder) {
  return !TryLock(folder) && error_ == QLockFile::LockFailedError;
}

}  // namespace tovalo::platform
