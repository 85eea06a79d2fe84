#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PlatformTestEnvironment.h"
#include "common/platform/SettingsStore.h"

namespace tovalo::platform {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString path_ = dir_.filePath("store.conf");
};

TEST(SettingsStoreFile, ThePerUserStoreIsTovalo2ConfInTheConfigHome) {
  SettingsStore store;
  const QString expected = QDir(test::ConfigHome()).filePath("Tovalo2/Tovalo2.conf");
  EXPECT_EQ(store.FilePath(), expected);

  ASSERT_TRUE(store.WriteNumber(kServerSection, kServerManagerPortKey, 5200));
  ASSERT_TRUE(store.Write(kClientSection, kLoginNameKey, "alice"));
  const QByteArray text = ReadAll(expected);
  EXPECT_TRUE(text.contains("[Server]\nServerManagerPort=5200\n")) << text.constData();
  EXPECT_TRUE(text.contains("[Client]\nLoginName=alice\n")) << text.constData();
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheDefault) {
  SettingsStore store(path_);
  EXPECT_EQ(store.Read(kServerSection, kServerNameKey), "");
  EXPECT_EQ(store.Read(kServerSection, kServerNameKey, "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(store.ReadNumber(kServerSection, kServerPortKey, 5124), 5124);
  // A key of the same name in the other section is another key.
  ASSERT_TRUE(store.Write(kClientSection, kServerNameKey, "elsewhere"));
  EXPECT_EQ(store.Read(kServerSection, kServerNameKey, "none"), "none");
}

TEST_F(SettingsStoreTest, WhatOneProgramWritesTheNextReads) {
  SettingsStore doriradu(path_);
  SettingsStore manager(path_);
  EXPECT_EQ(manager.ReadNumber(kServerSection, kServerManagerPortKey, 5127), 5127);
  ASSERT_TRUE(doriradu.WriteNumber(kServerSection, kServerManagerPortKey, 6000));
  EXPECT_EQ(manager.ReadNumber(kServerSection, kServerManagerPortKey, 5127), 6000);
  EXPECT_EQ(manager.Read(kServerSection, kServerManagerPortKey), "6000");
}

TEST_F(SettingsStoreTest, TextsComeBackAsWritten) {
  SettingsStore store(path_);
  const QString texts[] = {"server01", "a,b", "Jos\u00E9 ; x = y", "@odd", "  spaced  ", ""};
  for (const QString& text : texts) {
    ASSERT_TRUE(store.Write(kServerSection, kServerNameKey, text));
    EXPECT_EQ(SettingsStore(path_).Read(kServerSection, kServerNameKey, "absent"), text);
  }
}

struct NumberCase {
  const char* stored;
  int read;
};

TEST_F(SettingsStoreTest, OnlyWholeDecimalNumbersReadAsNumbers) {
  const NumberCase cases[] = {{"5124", 5124}, {" 80 ", 80}, {"-1", -1},
                              {"", 7},        {"abc", 7},   {"12x", 7},
                              {"0x10", 7},    {"1.5", 7},   {"99999999999", 7}};
  int fileNumber = 0;
  for (const NumberCase& c : cases) {
    // Written as a hand-edited file would hold it; a new file each time, since the
    // settings cache cannot tell two same-sized files written in the same millisecond.
    const QString path = dir_.filePath(QString("hand%1.conf").arg(++fileNumber));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("[Server]\nServerPort=") + c.stored + "\n");
    file.close();
    EXPECT_EQ(SettingsStore(path).ReadNumber(kServerSection, kServerPortKey, 7), c.read)
        << "stored \"" << c.stored << "\"";
  }
}

TEST_F(SettingsStoreTest, AHandEditedListStillReadsAsOneText) {
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Server]\nServerName=host, other\n");
  file.close();
  EXPECT_EQ(SettingsStore(path_).Read(kServerSection, kServerNameKey), "host,other");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsReported) {
  // A folder where the file should be: refused even to root.
  ASSERT_TRUE(QDir().mkpath(path_));
  SettingsStore store(path_);
  EXPECT_FALSE(store.Write(kServerSection, kServerNameKey, "x"));
  EXPECT_EQ(store.Read(kServerSection, kServerNameKey, "none"), "none");
}

}  // namespace
}  // namespace tovalo::platform
