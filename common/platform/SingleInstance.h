#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace tovalo::platform {

// One running instance of a program per folder (the data folder, or the program's
// folder). The lock is a QLockFile named after the program and the folder, in the user's
// runtime folder ($XDG_RUNTIME_DIR) unless another lock folder is given, so several users
// on one host each run their own client. The lock lasts as long as this object; a lock
// left by a process that died is taken over.
class SingleInstance {
 public:
  // program: the client and the Doriradu may share a folder and must not block each other.
  explicit SingleInstance(QString program, QString lockFolder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this object now holds the lock of folder (or already held it). False when
  // another living process holds it, or when the lock file cannot be made: error() says
  // which. One folder per object: a lock won on another folder lets the first go.
  bool TryLock(const QString& folder);
  QLockFile::LockError error() const { return error_; }

  // What a program asks at start: true only when another instance surely runs. A lock
  // that cannot be made (no runtime folder) does not keep the program from running.
  bool AnotherInstanceRuns(const QString& folder);

  QString LockFilePath(const QString& folder) const;

 private:
  QString program_;
  QString lockFolder_;
  std::unique_ptr<QLockFile> lock_;
  QString lockedPath_;
  QLockFile::LockError error_ = QLockFile::NoError;
};

}  // namespace tovalo::platform
