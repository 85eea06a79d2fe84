/*
 * Checks how WriteSetupList turns the template Tovalo2setup.lst and a selection into setup.lst.
 * Each test starts with a template in its own temporary folder, writes the list through the
 * fixture's engine, and then looks at the raw text or reads single keys back with a new reader.
 * The selection decides which files are added, which icons go into the program group and which
 * into startup. Further tests repeat the write, change the choice or take the template away, to
 * show that the result depends on the template and the selection and not on an earlier list.
 */
#include "install/core/SetupListWriter.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/ini/IniTab.h"
#include "common/ini/cInifile.h"

namespace tovalo::install {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Must equal the build value in kTemplate, because added files are expected to carry that stamp.
constexpr char kStamp[] = "2026/12/16 10:00:00";

// A template as shipped: comments, the stamp, files up to File7, the program group.
const std::string kTemplate =
    "; Tovalo2 setup list template\r\n"
    "[bootstrap]\r\n"
    "SetupTitle=Tovalo2 Setup\r\n"
    "build=2026/12/16 10:00:00\r\n"
    "; the shared files\r\n"
    "[Setup1 Files]\r\n"
    "File1=@readme.txt,$(AppPath),,,2026/12/16 10:00:00,,0.0.0.0\r\n"
    "File7=@tovalo2.svg,$(AppPath),,,2026/12/16 10:00:00,,0.0.0.0\r\n"
    "[IconGroups]\r\n"
    "Group0=tovalo2\r\n"
    "PrivateGroup0=True\r\n"
    "Parent0=$(Programs)\r\n";

class SetupListWriterTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the folder exists by now although it is
  // declared further down.
  SetupListWriterTest() { WriteFile(folder / "Tovalo2setup.lst", kTemplate); }

  // Returns the bytes of the written list and leaves the message in error, which a test has to
  // check itself. Repeated calls in one test use the same engine, so anything it holds from the
  // first write is still there for the second.
  std::string Write(const SetupSelection& selection) {
    error = WriteSetupList(engine, folder.path(), selection);
    return ReadFile(folder / "setup.lst");
  }

  // What a fresh reader of the written file finds.
  std::string Value(const std::string& section, const std::string& key) {
    // A reader of its own for each call makes the answer come from the file and not from what
    // engine holds in memory.
    ini::IniTab reader(ini::IniTabMode::Install);
    ini::cInifile ini(reader);
    ini.setPath((folder / "setup.lst").string());
    // Tells a key that is absent from one whose value is empty.
    ini.setDefault("<none>");
    ini.setSection(section);
    ini.setKey(key);
    return ini.Value();
  }
  std::vector<std::string> Keys(const std::string& section) {
    ini::IniTab reader(ini::IniTabMode::Install);
    return reader.KeyNames(section, (folder / "setup.lst").string());
  }

  TempFolder folder;
  ini::IniTab engine{ini::IniTabMode::Install};
  std::string error;
};

// The list line expected for a file copied to the application folder, in the form of the
// template's own entries.
std::string Entry(const std::string& file) {
  return "@" + file + ",$(AppPath),,," + kStamp + ",,0.0.0.0";
}

TEST_F(SetupListWriterTest, FullWithBothBoxesWritesTheWholeList) {
  const std::string written = Write({Choice::Full, true, true});
  ASSERT_EQ(error, "");
  // Numbering goes on from the highest number in the template and not from the count of its
  // entries: there are two files, but the last is File7, so the first added one is File8.
  const std::string files =
      "File1=" + Entry("readme.txt") + "\r\nFile7=" + Entry("tovalo2.svg") +
      "\r\nFile8=" + Entry("tovalo2-doriradu") + "\r\nFile9=" + Entry("tovalo2") +
      "\r\nFile10=" + Entry("tovalo2-manager") + "\r\nFile11=" + Entry("config.tvl") +
      "\r\nFile12=" + Entry("Tovalo2-Usage.pdf") +
      "\r\nFile13=" + Entry("Tovalo2-Install-Admin.pdf");
  // Compares the whole text, which fixes the order of sections and keys too. The comments and the
  // build line are gone, lines end in CRLF, and there is none after the last line.
  EXPECT_EQ(
      written,
      "[bootstrap]\r\nSetupTitle=Tovalo2 Setup\r\n"
      "[Setup1 Files]\r\n" +
          files +
          "\r\n"
          "[IconGroups]\r\nGroup0=tovalo2\r\nPrivateGroup0=True\r\nParent0=$(Programs)\r\n"
          "Group1=startup\r\nPrivateGroup1=False\r\nParent1=$(Programs)\r\n"
          "[tovalo2]\r\n"
          "Icon1=\"\"tovalo2-doriradu\"\"\r\nTitle1=Tovalo2 Doriradu\r\nStartIn1=$(AppPath)\r\n"
          "Icon2=\"\"tovalo2-manager\"\"\r\nTitle2=Tovalo2 Manager\r\nStartIn2=$(AppPath)\r\n"
          "Icon3=\"\"tovalo2\"\"\r\nTitle3=Tovalo2 Client\r\nStartIn3=$(AppPath)\r\n"
          "[startup]\r\n"
          "Icon1=\"\"tovalo2-doriradu\"\"\r\nTitle1=Tovalo2 Doriradu\r\nStartIn1=$(AppPath)\r\n"
          "Icon2=\"\"tovalo2\" -hide -nosplash\"\r\nTitle2=Tovalo2 Client\r\nStartIn2=$(AppPath)");
}

// Every choice and every combination of the boxes; boxes the choice does not show count as
// cleared.
struct Case {
  // Also names the test through the generator below, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  SetupSelection selection;
  std::vector<std::string> addedFiles;  // File8 onwards
  std::vector<std::string> groupTitles;
  std::vector<std::string> startupIcons;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// Takes the template, Write and the readers from the fixture and adds only the parameter.
class SetupListChoices : public SetupListWriterTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SetupListChoices, WritesTheFilesGroupAndStartupOfTheChoice) {
  const Case& c = GetParam();
  const std::string written = Write(c.selection);
  ASSERT_EQ(error, "");

  std::vector<std::string> expectedKeys = {"File1", "File7"};
  for (std::size_t i = 0; i < c.addedFiles.size(); ++i) {
    // The first added file, with i at 0, is File8, right after the template's File7.
    const std::string key = "File" + std::to_string(8 + i);
    expectedKeys.push_back(key);
    EXPECT_EQ(Value("Setup1 Files", key), Entry(c.addedFiles[i])) << key;
  }
  // Equal lists of keys prove that no file beyond the expected ones was added, which the lookups
  // above can't show.
  EXPECT_EQ(Keys("Setup1 Files"), expectedKeys);

  for (std::size_t i = 0; i < c.groupTitles.size(); ++i)
    EXPECT_EQ(Value("tovalo2", "Title" + std::to_string(i + 1)), c.groupTitles[i]);
  // Each icon takes three keys, Icon, Title and StartIn, so the three icons of a full installation
  // make nine.
  EXPECT_EQ(Keys("tovalo2").size(), 3 * c.groupTitles.size());

  std::vector<std::string> startup;
  // A match at position 0 means the key starts with Icon, which leaves out the Title and StartIn
  // keys.
  for (const std::string& key : Keys("startup"))
    if (key.rfind("Icon", 0) == 0) startup.push_back(key + "=" + Value("startup", key));
  EXPECT_EQ(startup, c.startupIcons);
  // The startup group is announced in IconGroups only when it has an icon.
  EXPECT_EQ(Value("IconGroups", "Group1"), c.startupIcons.empty() ? "<none>" : "startup");

  // Never the stamp's key, never a comment.
  EXPECT_EQ(Value("bootstrap", "build"), "<none>");
  EXPECT_EQ(written.find(';'), std::string::npos);
}

const std::string kDoriraduIcon = "\"\"tovalo2-doriradu\"\"";
const std::string kClientStartupIcon = "\"\"tovalo2\" -hide -nosplash\"";
// The order counts: the entries are expected as File8 to File13 in this sequence.
const std::vector<std::string> kFullFiles = {"tovalo2-doriradu",  "tovalo2",
                                             "tovalo2-manager",   "config.tvl",
                                             "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"};
const std::vector<std::string> kFullGroup = {"Tovalo2 Doriradu", "Tovalo2 Manager",
                                             "Tovalo2 Client"};

// The two flags are the Doriradu box and then the client box. A Client selection with only the
// Doriradu flag set gets no startup icon, and a Manager selection gets none even with both set, as
// those boxes are not shown for them.
INSTANTIATE_TEST_SUITE_P(
    EveryChoice, SetupListChoices,
    ::testing::Values(Case{"FullBoth",
                           {Choice::Full, true, true},
                           kFullFiles,
                           kFullGroup,
                           {"Icon1=" + kDoriraduIcon, "Icon2=" + kClientStartupIcon}},
                      Case{"FullDoriraduOnly",
                           {Choice::Full, true, false},
                           kFullFiles,
                           kFullGroup,
                           {"Icon1=" + kDoriraduIcon}},
                      Case{"FullClientOnly",
                           {Choice::Full, false, true},
                           kFullFiles,
                           kFullGroup,
                           {"Icon1=" + kClientStartupIcon}},
                      Case{"FullNone", {Choice::Full, false, false}, kFullFiles, kFullGroup, {}},
                      Case{"ClientTicked",
                           {Choice::Client, false, true},
                           {"tovalo2", "Tovalo2-Usage.pdf"},
                           {"Tovalo2 Client"},
                           {"Icon1=" + kClientStartupIcon}},
                      Case{"ClientCleared",
                           {Choice::Client, false, false},
                           {"tovalo2", "Tovalo2-Usage.pdf"},
                           {"Tovalo2 Client"},
                           {}},
                      Case{"ClientIgnoresHiddenDoriraduBox",
                           {Choice::Client, true, false},
                           {"tovalo2", "Tovalo2-Usage.pdf"},
                           {"Tovalo2 Client"},
                           {}},
                      Case{"Manager",
                           {Choice::Manager, false, false},
                           {"tovalo2-manager", "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"},
                           {"Tovalo2 Manager"},
                           {}},
                      Case{"ManagerIgnoresHiddenBoxes",
                           {Choice::Manager, true, true},
                           {"tovalo2-manager", "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"},
                           {"Tovalo2 Manager"},
                           {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupListWriterTest, ASecondRunWritesTheSameFile) {
  const std::string first = Write({Choice::Full, true, true});
  // By now setup.lst exists and engine has been used. Were either taken as the starting point, the
  // files would be added a second time, from File14 on.
  const std::string second = Write({Choice::Full, true, true});
  EXPECT_EQ(second, first);
  // A fresh engine, as a second start of Install has.
  ini::IniTab other(ini::IniTabMode::Install);
  ASSERT_EQ(WriteSetupList(other, folder.path(), {Choice::Full, true, true}), "");
  EXPECT_EQ(ReadFile(folder / "setup.lst"), first);
}

TEST_F(SetupListWriterTest, AnotherChoiceInTheSameRunStartsFromTheTemplate) {
  Write({Choice::Full, true, true});
  Write({Choice::Client, false, false});
  // The full list went up to File13. The client's two files must again be File8 and File9, with
  // nothing left of the others.
  EXPECT_EQ(Keys("Setup1 Files"), (std::vector<std::string>{"File1", "File7", "File8", "File9"}));
  EXPECT_EQ(Value("tovalo2", "Title1"), "Tovalo2 Client");
  EXPECT_EQ(Value("tovalo2", "Icon2"), "<none>");
  EXPECT_EQ(Value("startup", "Icon1"), "<none>");
}

TEST_F(SetupListWriterTest, AnOldListIsReplaced) {
  // File99 would survive if the old list were changed in place, and would also push the numbering
  // up.
  WriteFile(folder / "setup.lst", "[Setup1 Files]\r\nFile99=@old,$(AppPath),,,x,,0.0.0.0");
  Write({Choice::Manager, false, false});
  EXPECT_EQ(Value("Setup1 Files", "File99"), "<none>");
}

TEST_F(SetupListWriterTest, AMissingTemplateIsAnErrorAndWritesNothing) {
  // The fixture's constructor has already written the template, so it has to be taken away here.
  std::filesystem::remove(folder / "Tovalo2setup.lst");
  error = WriteSetupList(engine, folder.path(), {Choice::Full, true, true});
  EXPECT_NE(error.find("Tovalo2setup.lst"), std::string::npos) << error;
  // The error must come before the list is created, so that no half-made setup.lst is left to be
  // run.
  EXPECT_FALSE(std::filesystem::exists(folder / "setup.lst"));
}

TEST_F(SetupListWriterTest, NoChoiceIsRefused) {
  // A selection left at its defaults gives a message and not an empty list.
  EXPECT_NE(WriteSetupList(engine, folder.path(), {}), "");
}

TEST(ShortcutCommand, QuotesAsTheSetupListWants) {
  EXPECT_EQ(ShortcutCommand("tovalo2"), "\"\"tovalo2\"\"");
  // The outer quotes enclose the whole value and the inner ones the program, so the arguments go
  // between the two closing quotes. Without arguments those two stand side by side.
  EXPECT_EQ(ShortcutCommand("tovalo2", " -hide -nosplash"), "\"\"tovalo2\" -hide -nosplash\"");
  EXPECT_EQ(FileEntry("tovalo2", "S"), "@tovalo2,$(AppPath),,,S,,0.0.0.0");
}

}  // namespace
}  // namespace tovalo::install
