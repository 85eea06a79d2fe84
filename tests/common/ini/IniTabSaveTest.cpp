// Saving through ".tmp" and ".tmx", the recovery of an interrupted save, permissions and
// the errors a save reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "IniTestFiles.h"
#include "common/ini/IniTab.h"

namespace tovalo::ini {
namespace {

using test::TempDir;

// Save goes through two side files, and the tests look for both after success, failure and
// interruption. As path_ is built from dir_, the declaration order must stay.
class IniTabSave : public testing::Test {
 protected:
  bool Leftovers() const { return test::Exists(path_ + ".tmp") || test::Exists(path_ + ".tmx"); }

  TempDir dir_;
  std::string path_ = dir_.File("save.ini");
  IniTab engine_{IniTabMode::Install};
};

TEST_F(IniTabSave, ReplacesTheFileAndLeavesNoTemporaryFiles) {
  test::WriteBytes(path_, "[a]\r\nk=1");
  test::WriteBytes(path_ + ".tmp", "stale");  // left by an earlier crash
  test::WriteBytes(path_ + ".tmx", "stale");
  engine_.Write("a", "k", "2", path_);
  EXPECT_FALSE(engine_.Save(path_));
  EXPECT_EQ(test::ReadBytes(path_), "[a]\r\nk=2");
  EXPECT_FALSE(Leftovers());
}

TEST_F(IniTabSave, PathRemovedAfterLoadingIsWrittenAnew) {
  test::WriteBytes(path_, "[a]\r\nk=1");
  engine_.Write("a", "m", "2", path_);
  // The write above has already loaded the table, so k=1 survives in the cache although the file
  // is gone. With no old file to take permissions from, the saved one gets 0600.
  std::filesystem::remove(path_);
  EXPECT_FALSE(engine_.Save(path_));
  EXPECT_EQ(test::ReadBytes(path_), "[a]\r\nk=1\r\nm=2");
  EXPECT_FALSE(Leftovers());
  EXPECT_EQ(test::PermissionsOf(path_), 0600u);
}

TEST_F(IniTabSave, SaveInterruptedBetweenTheRenamesIsRecoveredAtLoad) {
  // The file was renamed to ".tmx" and the ".tmp" never took its place.
  test::WriteBytes(path_ + ".tmx", "[users]\r\nann=1");
  // A cut-off ".tmp" can look like a valid file: this one would read as ann with an empty value
  // and no error. So the old contents in ".tmx" must win.
  test::WriteBytes(path_ + ".tmp", "[users]\r\nann=");  // maybe incomplete: not trusted
  // The first read triggers the load, and that is where ".tmx" is moved back to the real name.
  EXPECT_EQ(engine_.ReadWhole("users", "ann", "", path_), "1");
  EXPECT_EQ(test::ReadBytes(path_), "[users]\r\nann=1");
  EXPECT_FALSE(test::Exists(path_ + ".tmx"));
  EXPECT_FALSE(engine_.LoadError(path_));
}

TEST_F(IniTabSave, NewFilesGetOwnerOnlyPermissions) {
  engine_.ReadWhole("a", "k", "", path_);  // created at load
  EXPECT_EQ(test::PermissionsOf(path_), 0600u);
}

TEST_F(IniTabSave, ReplacedFileKeepsItsPermissions) {
  // New files get 0600, so 0644 and 0640 are the rounds that show the mode is taken from the
  // replaced file.
  for (unsigned mode : {0644u, 0640u, 0600u}) {
    test::WriteBytes(path_, "[a]\r\nk=1");
    // Set explicitly because the mode of a newly created file depends on the umask of the process.
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    engine_.Write("a", "k", std::to_string(mode), path_);
    EXPECT_FALSE(engine_.Save(path_));
    EXPECT_EQ(test::PermissionsOf(path_), mode);
    // Drops the cached table, so that the next round loads the file it has just rewritten.
    engine_.Write("0", "0", "0", path_);
  }
}

TEST_F(IniTabSave, FailureIsReportedAndTheCacheKeepsItsChanges) {
  const std::string inMissingFolder = dir_.File("later/save.ini");
  engine_.Write("a", "k", "kept", inMissingFolder);
  // The cache accepts a write for a folder that doesn't exist; the error comes from the save.
  // After the folder is made, a second Save succeeds without repeating the write.
  EXPECT_EQ(engine_.Save(inMissingFolder), std::errc::no_such_file_or_directory);

  std::filesystem::create_directory(dir_.path() / "later");
  EXPECT_FALSE(engine_.Save(inMissingFolder));
  EXPECT_EQ(test::ReadBytes(inMissingFolder), "[a]\r\nk=kept");
}

TEST_F(IniTabSave, FailureLeavesTheOldFileAndNoTemporaryFile) {
  test::WriteBytes(path_, "[a]\r\nk=1");
  engine_.Write("a", "k", "2", path_);
  // Made after the write, so the table is already loaded from the good file. The file inside keeps
  // the folder from being removed as an empty one.
  std::filesystem::create_directory(path_ + ".tmx");  // the rename to ".tmx" cannot happen
  test::WriteBytes(path_ + ".tmx/blocker", "x");
  EXPECT_TRUE(engine_.Save(path_));
  EXPECT_EQ(test::ReadBytes(path_), "[a]\r\nk=1");
  EXPECT_FALSE(test::Exists(path_ + ".tmp"));
}

// After a failed load the cached table doesn't reflect what is on disk. Save must refuse, or it
// would replace unread contents with just the new key.
TEST_F(IniTabSave, FileThatCannotBeReadIsNeverOverwritten) {
  std::filesystem::create_directory(path_);  // not a file the engine can read
  EXPECT_TRUE(engine_.LoadError(path_));
  engine_.Write("a", "k", "v", path_);
  EXPECT_TRUE(engine_.Save(path_));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// The mode and the exact file name decide together: "Config.tvl" with a capital stays plain, and
// so does "config.tvl" in Install mode.
TEST_F(IniTabSave, ScrambledOnlyForConfigAndMobilesInTheDoriradu) {
  struct Case {
    const char* name;
    IniTabMode mode;
    bool scrambled;
  };
  for (const Case& c : {Case{"config.tvl", IniTabMode::Doriradu, true},
                        Case{"mobiles.tvl", IniTabMode::Doriradu, true},
                        Case{"Config.tvl", IniTabMode::Doriradu, false},
                        Case{"setup.lst", IniTabMode::Doriradu, false},
                        Case{"config.tvl", IniTabMode::Install, false}}) {
    TempDir dir;
    const std::string path = dir.File(c.name);
    IniTab engine(c.mode);
    engine.Write("#General", "ServerPort", "5124", path);
    ASSERT_FALSE(engine.Save(path));
    const std::string plain = "[#General]\r\nServerPort=5124";
    std::string onDisk = test::ReadBytes(path);
    // Scrambling keeps the length, so the sizes must agree whether or not the bytes do.
    ASSERT_EQ(onDisk.size(), plain.size()) << c.name;
    EXPECT_EQ(onDisk != plain, c.scrambled) << c.name;
    // Scrambling is an XOR, so a second pass with the same path restores the text.
    if (c.scrambled) ScrambleConfigText(onDisk, path);
    EXPECT_EQ(onDisk, plain) << c.name;

    IniTab reader(c.mode);
    // A new engine has to load from disk, which shows that loading undoes the scrambling without
    // help from the caller.
    EXPECT_EQ(reader.ReadWhole("#general", "serverport", "", path), "5124") << c.name;
  }
}

}  // namespace
}  // namespace tovalo::ini
