/*
 * Exercises the wrapper that works on a current selection: path, section and key are set first,
 * and later reads, writes and deletes apply to them. The wrapper keeps the selection, the default
 * and the last return code, while the table lives in the engine handed to it. The tests therefore
 * go around the wrapper at times, to change the table or discard the cache through the engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IniTestFiles.h"
#include "common/ini/IniTab.h"
#include "common/ini/cInifile.h"

namespace tovalo::ini {
namespace {

using namespace std::string_literals;

class CInifile : public testing::Test {
 protected:
  CInifile() {
    ini_.setPath(path_);
    ini_.setSection("#General");
    ini_.setKey("Beep");
  }

  // Declared in order of need: the path uses the folder, and the wrapper refers to the engine,
  // which must outlive it.
  test::TempDir dir_;
  std::string path_ = dir_.File("settings.ini");
  IniTab engine_{IniTabMode::Install};
  cInifile ini_{engine_};
};

TEST_F(CInifile, StartsEmptyWithNoWriteDone) {
  cInifile fresh(engine_);
  EXPECT_EQ(fresh.Path(), "");
  EXPECT_EQ(fresh.Section(), "");
  EXPECT_EQ(fresh.Key(), "");
  EXPECT_EQ(fresh.Default(), "");
  EXPECT_EQ(fresh.LastReturnCode(), 0);
  // The return code starts at 0, which also means failure, so Success is false before the first
  // write.
  EXPECT_FALSE(fresh.Success());
}

TEST_F(CInifile, ValueWriteAndReadWithDefault) {
  ini_.setDefault("none");
  EXPECT_EQ(ini_.Value(), "none");
  ini_.setValue("True"s);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Value(), "True");
  EXPECT_EQ(test::ReadBytes(path_), "");  // only the cache changed
}

// The NULs are removed in the caller's own string, not in a copy. A caller that needs the original
// text must keep one.
TEST_F(CInifile, WritingRemovesNulCharactersFromTheCallersTextToo) {
  std::string text = "a\0b\0\0c"s;
  ini_.setValue(text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ini_.Value(), "abc");
}

TEST_F(CInifile, WritingZeroDeletesTheKeyButTwoZerosOrSpaceZeroAreValues) {
  ini_.setDefault("missing");
  // The delete command is the exact text "0", and a blank or a second zero makes it data. Deleting
  // also counts as success.
  for (const std::string kept : {"00", " 0", "0 "}) {
    ini_.setValue(kept);
    EXPECT_EQ(ini_.Value(), kept);
  }
  ini_.setValue("0"s);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Value(), "missing");
}

TEST_F(CInifile, DeleteKeyAndDeleteSection) {
  ini_.setValue("1"s);
  ini_.setKey("Other");
  ini_.setValue("2"s);
  // "Other" is still the selected key, so it is the one deleted and "Beep" remains.
  ini_.DeleteKey();
  EXPECT_EQ(ini_.INISection(), "Beep\0"s);
  ini_.DeleteSection();
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Sections(), "");
}

TEST_F(CInifile, WritingINISectionDeletesTheSectionAndStoresNothing) {
  ini_.setValue("1"s);
  ini_.setSection("user");
  ini_.setKey("Alias");
  ini_.setValue("Ann"s);
  // The text given is not stored: the call removes the selected section "user" whole, and
  // "#General" stays.
  ini_.setINISection("Alias=Bob");
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(engine_.Serialize(path_), "[#General]\r\nBeep=1");
}

TEST_F(CInifile, ListReadsAndTheirDefault) {
  ini_.setDefault("dflt");
  EXPECT_EQ(ini_.INISection(), "dflt");  // missing section
  EXPECT_EQ(ini_.Sections(), "");        // an empty file lists nothing
  ini_.setValue("1"s);
  ini_.setSection("ann");
  ini_.setKey("Alias");
  ini_.setValue("Ann"s);
  EXPECT_EQ(ini_.Sections(), "#General\0ann\0"s);
  EXPECT_EQ(ini_.INISection(), "Alias\0"s);
}

// Names start at index 1 and slot 0 holds an empty string, so the vector has count + 1 entries.
// With no sections it is emptied completely, without that filler.
TEST_F(CInifile, EnumerateAllSectionsIsOneBased) {
  std::vector<std::string> names{"junk"};
  int count = -1;
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());

  test::WriteBytes(path_, "[only]\r\nk=v");
  // Discards the cached table, without which the rewritten file would not be seen.
  engine_.Write("0", "0", "0", path_);
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"", "only"}));

  test::WriteBytes(path_, "[a]\r\nk=v\r\n[]\r\nk=v\r\n[b]\r\nk=v");  // empty name skipped
  engine_.Write("0", "0", "0", path_);
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"", "a", "b"}));
}

TEST_F(CInifile, BufferLimitsCutButWholeReadsDoNot) {
  const std::string blob(70000, 'm');
  ini_.setValue(blob);
  // The plain read stops at the buffer size, with no sign that the 70000 characters were cut.
  EXPECT_EQ(ini_.Value().size(), cInifile::kValueBuffer);
  EXPECT_EQ(ini_.ValueWhole(), blob);

  for (int i = 0; i < 2000; ++i) engine_.Write("user" + std::to_string(i), "Alias", "x", path_);
  EXPECT_EQ(ini_.Sections().size(), cInifile::kListBuffer);
  // The 2000 users plus "#General", which the write of the long value created.
  EXPECT_EQ(ini_.SectionNamesWhole().size(), 2001u);
  std::vector<std::string> names;
  int count = 0;
  // Reaches the last user, so the enumeration isn't bound by the list buffer that cuts Sections.
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 2001);
  EXPECT_EQ(names.back(), "user1999");

  ini_.setSection("user1");
  EXPECT_EQ(ini_.KeyNamesWhole(), std::vector<std::string>{"Alias"});
}

TEST_F(CInifile, RefusedWriteIsAFailure) {
  // A line break can't be kept in one value line, so the engine refuses the write, and the wrapper
  // passes its 0 on.
  ini_.setValue("line\nbreak"s);
  EXPECT_FALSE(ini_.Success());
  EXPECT_EQ(ini_.LastReturnCode(), 0);
}

}  // namespace
}  // namespace tovalo::ini
