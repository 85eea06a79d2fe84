/*
 * Checks that SingleInstance lets one holder at a time lock a data folder for a program name, both
 * inside one process and between two. For the second process the test binary starts itself with a
 * variable set, and a static initialiser turns that copy into a lock holder that answers "locked"
 * or "busy" on its standard output. Every fixture has its own lock folder and data folder, so
 * tests do not block each other.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "PlatformTestEnvironment.h"
#include "common/platform/SingleInstance.h"

namespace tovalo::platform {
namespace {

constexpr char kHolderVariable[] = "TOVALO2_TEST_LOCK_HOLDER";
constexpr char kProgram[] = "tovalo2-test";

// This binary started again with the variable set ("lock folder|folder") becomes a
// second process that holds the lock until its standard input closes or it is killed.
// It runs before the tests are even set up and never reaches them.
bool RunAsLockHolderWhenAsked() {
  const QString request = qEnvironmentVariable(kHolderVariable);
  if (request.isEmpty()) return false;
  const QStringList parts = request.split('|');
  // value() gives an empty string for a piece that is absent, where indexing would run past the
  // list.
  SingleInstance instance(kProgram, parts.value(0));
  std::puts(instance.TryLock(parts.value(1)) ? "locked" : "busy");
  // Standard output is a pipe here and therefore buffered; without the flush the parent would wait
  // for the answer until its timeout.
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  std::exit(0);
}
[[maybe_unused]] const bool kIsHolder = RunAsLockHolderWhenAsked();

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir locks_;
  QTemporaryDir data_;
};

TEST_F(SingleInstanceTest, ASecondLockOnTheSameFolderIsRefusedUntilTheFirstEnds) {
  // Held by pointer so that the test can end the first lock with reset() while the second object
  // lives on.
  auto first = std::make_unique<SingleInstance>(kProgram, locks_.path());
  ASSERT_TRUE(first->TryLock(data_.path()));
  EXPECT_TRUE(first->TryLock(data_.path()));  // asking again keeps it

  SingleInstance second(kProgram, locks_.path());
  EXPECT_FALSE(second.TryLock(data_.path()));
  // LockFailedError means that someone else holds the lock, as opposed to the lock file being
  // impossible to create.
  EXPECT_EQ(second.error(), QLockFile::LockFailedError);
  EXPECT_TRUE(second.AnotherInstanceRuns(data_.path()));

  first.reset();
  EXPECT_TRUE(second.TryLock(data_.path()));
  // The object's own lock does not count as another instance.
  EXPECT_FALSE(second.AnotherInstanceRuns(data_.path()));
}

TEST_F(SingleInstanceTest, TheSameFolderWrittenAnotherWayIsTheSameLock) {
  SingleInstance first(kProgram, locks_.path());
  ASSERT_TRUE(first.TryLock(data_.path()));
  // "sub" has to exist for the path "/sub/../" below to resolve to the data folder.
  QDir(data_.path()).mkdir("sub");
  const QString link = locks_.filePath("link-to-data");
  ASSERT_TRUE(QFile::link(data_.path(), link));

  SingleInstance second(kProgram, locks_.path());
  EXPECT_FALSE(second.TryLock(data_.path() + "/sub/../"));
  EXPECT_FALSE(second.TryLock(link));
}

TEST_F(SingleInstanceTest, OtherFoldersAndOtherProgramsDoNotBlock) {
  QTemporaryDir otherData;
  SingleInstance first(kProgram, locks_.path());
  ASSERT_TRUE(first.TryLock(data_.path()));
  SingleInstance otherFolder(kProgram, locks_.path());
  EXPECT_TRUE(otherFolder.TryLock(otherData.path()));
  // Same data folder but another program name, so the name is part of what identifies a lock.
  SingleInstance otherProgram("tovalo2-other", locks_.path());
  EXPECT_TRUE(otherProgram.TryLock(data_.path()));
}

TEST_F(SingleInstanceTest, LocksLiveInTheRuntimeFolderByDefault) {
  SingleInstance instance(kProgram);
  ASSERT_TRUE(instance.TryLock(data_.path()));
  const QString path = instance.LockFilePath(data_.path());
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(test::RuntimeDir()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SingleInstanceTest, ALockFolderThatCannotBeMadeLetsTheProgramRun) {
  // A plain file stands where the lock folder should be, so neither the folder nor a lock file in
  // it can be made. The error then differs from LockFailedError, which lets a caller tell this
  // from a running instance.
  QFile blocker(locks_.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SingleInstance instance(kProgram, blocker.fileName());
  EXPECT_FALSE(instance.TryLock(data_.path()));
  EXPECT_NE(instance.error(), QLockFile::LockFailedError);
  EXPECT_FALSE(instance.AnotherInstanceRuns(data_.path()));
}

// Starts the holder process and waits for its answer.
QString StartHolder(QProcess& holder, const QString& lockFolder, const QString& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kHolderVariable, lockFolder + '|' + folder);
  holder.setProcessEnvironment(environment);
  holder.start(QCoreApplication::applicationFilePath(), {});
  // Failures come back as texts of their own, so the caller's comparison with "locked" or "busy"
  // shows which step went wrong.
  if (!holder.waitForStarted(30000)) return "not started";
  // Output may arrive in parts, so it waits until a full line is there.
  while (!holder.canReadLine())
    if (!holder.waitForReadyRead(30000)) return "no answer";
  return QString::fromLatin1(holder.readLine()).trimmed();
}

TEST_F(SingleInstanceTest, AnotherProcessSeesTheLockAndTakesItOverWhenTheHolderDies) {
  QProcess holder;
  ASSERT_EQ(StartHolder(holder, locks_.path(), data_.path()), "locked");

  SingleInstance here(kProgram, locks_.path());
  EXPECT_TRUE(here.AnotherInstanceRuns(data_.path()));

  holder.kill();  // no clean-up: the lock file stays behind
  // Waiting also reaps the killed process, so its process id is gone before the lock is tried
  // again.
  ASSERT_TRUE(holder.waitForFinished(30000));
  ASSERT_TRUE(QFileInfo::exists(here.LockFilePath(data_.path())));
  EXPECT_TRUE(here.TryLock(data_.path()));
}

TEST_F(SingleInstanceTest, AnotherProcessIsRefusedWhileThisOneHolds) {
  SingleInstance here(kProgram, locks_.path());
  ASSERT_TRUE(here.TryLock(data_.path()));
  QProcess holder;
  EXPECT_EQ(StartHolder(holder, locks_.path(), data_.path()), "busy");
  // Closes the holder's standard input, which ends its getchar loop and lets it exit.
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(30000));
}

}  // namespace
}  // namespace tovalo::platform
