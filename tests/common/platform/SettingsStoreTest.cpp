/*
 * Exercises SettingsStore against real files, both by writing through it and by placing hand-made
 * text for it to read. The fixture SettingsStoreTest gives each test its own file, while
 * SystemWideSettingsTest also redirects $XDG_CONFIG_DIRS to check the fallback to seeded values.
 * Tests that build SettingsStore without a path share the one file in the temporary config home,
 * so they use different keys or sections where a leftover value would matter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PlatformTestEnvironment.h"
#include "common/platform/SettingsStore.h"

namespace tovalo::platform {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty result as an empty one, so callers look for
  // expected text in it.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // Built from dir_, so it must stay declared after it. The file itself does not exist until a
  // test writes it.
  QString path_ = dir_.filePath("store.conf");
};

TEST(SettingsStoreFile, ThePerUserStoreIsTovalo2ConfInTheConfigHome) {
  SettingsStore store;
  // The expected path comes from the temporary config home, so the test cannot touch the real
  // settings of whoever runs it.
  const QString expected = QDir(test::ConfigHome()).filePath("Tovalo2/Tovalo2.conf");
  EXPECT_EQ(store.FilePath(), expected);

  ASSERT_TRUE(store.WriteNumber(kServerSection, kServerManagerPortKey, 5200));
  ASSERT_TRUE(store.Write(kClientSection, kLoginNameKey, "alice"));
  // The raw bytes are checked as well, since the section and key layout on disk is what a hand
  // edit or another program meets.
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
  // Both stores are open on one file before anything is written, as two running programs would be.
  SettingsStore doriradu(path_);
  SettingsStore manager(path_);
  // This first read happens before the write on purpose: a store that held on to the absent value
  // would still answer 5127 below instead of 6000.
  EXPECT_EQ(manager.ReadNumber(kServerSection, kServerManagerPortKey, 5127), 5127);
  ASSERT_TRUE(doriradu.WriteNumber(kServerSection, kServerManagerPortKey, 6000));
  EXPECT_EQ(manager.ReadNumber(kServerSection, kServerManagerPortKey, 5127), 6000);
  EXPECT_EQ(manager.Read(kServerSection, kServerManagerPortKey), "6000");
}

TEST_F(SettingsStoreTest, TextsComeBackAsWritten) {
  SettingsStore store(path_);
  // Each text is awkward for an INI file: QSettings splits unquoted commas into lists, starts
  // comments at a semicolon, gives a leading @ a meaning of its own and trims unquoted spaces. The
  // empty text must come back as empty, not as the default "absent".
  const QString texts[] = {"server01", "a,b", "Jos\u00E9 ; x = y", "@odd", "  spaced  ", ""};
  for (const QString& text : texts) {
    ASSERT_TRUE(store.Write(kServerSection, kServerNameKey, text));
    // A new store does the reading, so the text has to pass through the file and not just through
    // the writer's memory.
    EXPECT_EQ(SettingsStore(path_).Read(kServerSection, kServerNameKey, "absent"), text);
  }
}

struct NumberCase {
  const char* stored;
  int read;
};

TEST_F(SettingsStoreTest, OnlyWholeDecimalNumbersReadAsNumbers) {
  // The default 7 is the value of no valid case, so reading 7 means the text was refused.
  // Surrounding spaces are tolerated, but a partly numeric text such as "12x" is refused whole,
  // not cut to 12. 99999999999 does not fit a 32-bit int and gives the default too, not a wrapped
  // number.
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
    // The bytes go in without SettingsStore, so no quoting or escaping is added to what the case
    // holds.
    file.write(QByteArray("[Server]\nServerPort=") + c.stored + "\n");
    file.close();
    EXPECT_EQ(SettingsStore(path).ReadNumber(kServerSection, kServerPortKey, 7), c.read)
        << "stored \"" << c.stored << "\"";
  }
}

TEST_F(SettingsStoreTest, AHandEditedListStillReadsAsOneText) {
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // QSettings reads an unquoted comma as a list separator and drops the space after it. The store
  // has to join the pieces again, which is why "host, other" returns as "host,other".
  file.write("[Server]\nServerName=host, other\n");
  file.close();
  EXPECT_EQ(SettingsStore(path_).Read(kServerSection, kServerNameKey), "host,other");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsReported) {
  // A folder where the file should be: refused even to root.
  ASSERT_TRUE(QDir().mkpath(path_));
  SettingsStore store(path_);
  // A failed write is told by the return value, and the value that could not be saved must not
  // show up in the read that follows.
  EXPECT_FALSE(store.Write(kServerSection, kServerNameKey, "x"));
  EXPECT_EQ(store.Read(kServerSection, kServerNameKey, "none"), "none");
}

// An administrator seeds values for the whole office in Tovalo2/Tovalo2.conf under a folder
// of $XDG_CONFIG_DIRS; the user's own file wins, and writing never touches the seeded one.
class SystemWideSettingsTest : public ::testing::Test {
 protected:
  // Puts the variable back after each test, since the environment is shared by the whole process
  // and later tests would otherwise look in deleted folders.
  ~SystemWideSettingsTest() override { qputenv("XDG_CONFIG_DIRS", before_); }
  QString Seed(const QString& folder, const QByteArray& text) {
    const QString path = QDir(dirs_.filePath(folder)).filePath("Tovalo2/Tovalo2.conf");
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    // The file is closed when it goes out of scope, so its text is on disk by the time the path is
    // returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  void UseFolders(const QStringList& folders) {
    QStringList paths;
    // The order given is kept in the variable, and it decides which seeded file wins.
    for (const QString& folder : folders) paths << dirs_.filePath(folder);
    qputenv("XDG_CONFIG_DIRS", paths.join(':').toLocal8Bit());
  }

  // Read while the fixture is being built, before a test body can change the variable.
  QByteArray before_ = qgetenv("XDG_CONFIG_DIRS");
  QTemporaryDir dirs_;
};

TEST_F(SystemWideSettingsTest, TheUsersFileFallsBackToTheFirstSeededFile) {
  Seed("second", "[Server]\nFingerprint=SECOND\nTls=true\nSeededName=second\n");
  // "missing" is never created, so the search has to step over it. "second" then wins over "third"
  // by its place in the list, although "third" is seeded later.
  UseFolders({"missing", "second", "third"});
  Seed("third", "[Server]\nFingerprint=THIRD\n");
  EXPECT_EQ(SettingsStore::SystemWideFilePath(),
            QDir(dirs_.filePath("second")).filePath("Tovalo2/Tovalo2.conf"));

  SettingsStore store;
  EXPECT_EQ(store.Read(kServerSection, kFingerprintKey), "SECOND");
  EXPECT_TRUE(store.ReadFlag(kServerSection, kTlsKey, false));
  EXPECT_EQ(store.Read(kServerSection, "Absent", "none"), "none");

  // The user's own value wins; it is written to the user's file only.
  ASSERT_TRUE(store.Write(kServerSection, "SeededName", "mine"));
  EXPECT_EQ(store.Read(kServerSection, "SeededName"), "mine");
  // The seeded file still holds "second" for this key; only the user's file has "mine".
  EXPECT_FALSE(ReadAll(SettingsStore::SystemWideFilePath()).contains("mine"));

  // A store in a file of its own (tests, outside tools) reads that file only.
  EXPECT_EQ(SettingsStore(dirs_.filePath("own.conf")).Read(kServerSection, kFingerprintKey), "");
  // The store made earlier stays in use here. It has to notice that the seeded file is no longer
  // on the search path and give the default again.
  UseFolders({"missing"});
  EXPECT_EQ(SettingsStore::SystemWideFilePath(), "");
  EXPECT_EQ(store.Read(kServerSection, kFingerprintKey, "none"), "none");
}

TEST_F(SettingsStoreTest, FlagsReadTrueAndFalseInAnyCase) {
  SettingsStore store(path_);
  EXPECT_FALSE(store.ReadFlag(kServerSection, kTlsKey, false));  // absent: an upgraded client
  const std::pair<const char*, bool> cases[] = {{"true", true},   {"True", true},   {"1", true},
                                                {"false", false}, {"FALSE", false}, {"0", false}};
  for (const auto& [text, flag] : cases) {
    ASSERT_TRUE(store.Write(kServerSection, kTlsKey, text));
    // The default passed is the opposite of the expected flag, so a text that was not understood
    // would return the wrong value and fail.
    EXPECT_EQ(SettingsStore(path_).ReadFlag(kServerSection, kTlsKey, !flag), flag) << text;
  }
  // Neither true nor false, so the default is returned.
  ASSERT_TRUE(store.Write(kServerSection, kTlsKey, "maybe"));
  EXPECT_TRUE(SettingsStore(path_).ReadFlag(kServerSection, kTlsKey, true));
  ASSERT_TRUE(store.WriteFlag(kServerSection, kTlsKey, true));
  EXPECT_TRUE(ReadAll(path_).contains("Tls=true"));
}

}  // namespace
}  // namespace tovalo::platform
