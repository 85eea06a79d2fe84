// The client's token file: where it lives, who may read it, one token per Doriradu and
// login name, and a file that is not ours read as empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "common/platform/TokenStore.h"

namespace tovalo::platform {
namespace {

const std::string kToken(64, 'c');

// $XDG_DATA_HOME pointed at a temporary folder for the test's length.
class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", old_); }
  QTemporaryDir dir_;
  QByteArray old_;
};

TEST_F(TokenStoreTest, FileUnderXdgDataHomeReadableOnlyByItsOwner) {
  TokenStore store(TokenStore::Keyring::Never);
  EXPECT_EQ(store.FilePath(), QDir(dir_.path()).filePath("Tovalo2/tokens"));
  EXPECT_EQ(store.Load("doriradu1", "alice"), "");
  store.Save("doriradu1", "alice", kToken);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(store.FilePath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(QDir(dir_.path()).filePath("Tovalo2")).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A new store (the next start) reads it back; the names are compared without case.
  TokenStore next(TokenStore::Keyring::Never);
  EXPECT_EQ(next.Load("doriradu1", "alice"), kToken);
  EXPECT_EQ(next.Load("DORIRADU1", "Alice"), kToken);
}

TEST_F(TokenStoreTest, OneTokenPerDoriraduAndLoginReplacedAndForgotten) {
  TokenStore store(TokenStore::Keyring::Never);
  const std::string other(64, 'd');
  store.Save("doriradu1", "alice", kToken);
  store.Save("doriradu1", "bob", other);
  store.Save("doriradu2", "alice", other);
  // Names with spaces or line ends do not break the file.
  store.Save("doriradu1", "a b\nc", other);
  EXPECT_EQ(store.Load("doriradu1", "alice"), kToken);
  EXPECT_EQ(store.Load("doriradu1", "a b\nc"), other);
  store.Save("doriradu1", "alice", other);  // a fresh token replaces the kept one
  EXPECT_EQ(store.Load("doriradu1", "alice"), other);
  store.Forget("doriradu1", "alice");
  EXPECT_EQ(store.Load("doriradu1", "alice"), "");
  EXPECT_EQ(store.Load("doriradu1", "bob"), other);
  EXPECT_EQ(store.Load("doriradu2", "alice"), other);
  // The permissions survive every rewrite.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(store.FilePath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TokenStoreTest, OversizedFileReadAsEmpty) {
  TokenStore store(TokenStore::Keyring::Never);
  store.Save("doriradu1", "alice", kToken);
  QFile file(store.FilePath());
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(QByteArray(2 << 20, 'x'));
  file.close();
  EXPECT_EQ(store.Load("doriradu1", "alice"), "");
}

}  // namespace
}  // namespace tovalo::platform
