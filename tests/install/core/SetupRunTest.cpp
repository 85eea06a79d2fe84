/*
 * Runs whole installations between temporary folders, from the written list to the installed
 * files. The fixture fills a source folder, and Run writes setup.lst, reads it back and hands it
 * to RunSetup, which checks the sources, copies the files and then writes the shortcuts and
 * autostart entries. A failure at one stage keeps the later ones from starting, and the tests read
 * both the target folders and the report lines to see how far it got. The tests at the end call
 * the parser, the copy plan and the list reader directly.
 */
#include "install/core/SetupRun.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/ini/IniTab.h"
#include "install/core/CopyPlan.h"
#include "install/core/SetupList.h"
#include "install/core/SetupListWriter.h"

namespace tovalo::install {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The third file depends on $(IfFile tovalo2), so it is copied only when the list installs tovalo2
// as well. Files added for a choice start at File4.
const std::string kSmallTemplate =
    "[bootstrap]\r\nbuild=S\r\n"
    "[Setup1 Files]\r\n"
    "File1=@readme.txt,$(AppPath),,,S,,0.0.0.0\r\n"
    "File2=@tovalo2.svg,$(AppPath),,,S,,0.0.0.0\r\n"
    "File3=@libOrvoPopUp.so,$(AppPath),$(IfFile tovalo2),,S,,0.0.0.0\r\n"
    "[IconGroups]\r\nGroup0=tovalo2\r\nPrivateGroup0=True\r\nParent0=$(Programs)\r\n";

// A source folder as the build makes it, a list written by Install, and empty targets.
class SetupRunTest : public ::testing::Test {
 protected:
  SetupRunTest() {
    WriteFile(source / "Tovalo2setup.lst", kSmallTemplate);
    // Each file holds its own name, so a copy that ended up under another name would show.
    for (const char* name : {"readme.txt", "tovalo2.svg", "libOrvoPopUp.so", "Tovalo2-Usage.pdf",
                             "Tovalo2-Install-Admin.pdf"})
      WriteFile(source / name, std::string("contents of ") + name);
    for (const char* name : {"tovalo2", "tovalo2-doriradu", "tovalo2-manager"}) {
      WriteFile(source / name, "#!/bin/sh\n");
      // Mode 0750. The copied program must have the same bits, and a newly created file would
      // normally not be executable.
      fs::permissions(source / name,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    WriteFile(source / "config.tvl", "seed");
    // These are only paths. None of the folders is created here, so a test can take the existence
    // of one as proof that the setup reached that stage.
    folders.appDir = target / "app";
    folders.applicationsDir = target / "applications";
    folders.autostartDir = target / "autostart";
  }

  // Writes, reads and runs the list with one engine. It uses EXPECT because gtest's ASSERT macros
  // work only in functions that return void, so a list that can't be read has to be handled by the
  // early return. Tests change folders before calling it.
  SetupReport Run(const SetupSelection& selection) {
    ini::IniTab engine(ini::IniTabMode::Install);
    EXPECT_EQ(WriteSetupList(engine, source.path(), selection), "");
    std::string error;
    const auto list = ReadSetupList(engine, (source / "setup.lst").string(), error);
    EXPECT_TRUE(list) << error;
    if (!list) return {};
    return RunSetup(*list, source.path(), folders);
  }

  // Joins the report into one text, each line ended by a line break, so that a search can span two
  // lines.
  std::string Report(const SetupReport& report) {
    std::string text;
    for (const std::string& line : report.lines) text += line + "\n";
    return text;
  }

  // Source and target are separate folders, so a file found in the target was put there by the
  // setup.
  TempFolder source, target;
  SetupFolders folders;
};

TEST_F(SetupRunTest, FullInstallCopiesTheFilesAndWritesShortcutsAndAutostartEntries) {
  const SetupReport report = Run({Choice::Full, true, true});
  ASSERT_TRUE(report.ok) << Report(report);
  for (const char* name :
       {"readme.txt", "tovalo2.svg", "libOrvoPopUp.so", "tovalo2", "tovalo2-doriradu",
        "tovalo2-manager", "config.tvl", "Tovalo2-Usage.pdf", "Tovalo2-Install-Admin.pdf"})
    EXPECT_EQ(ReadFile(folders.appDir / name), ReadFile(source / name)) << name;
  EXPECT_EQ(fs::status(folders.appDir / "tovalo2").permissions(),
            fs::status(source / "tovalo2").permissions());

  const std::string app = folders.appDir.string();
  const std::string client = ReadFile(folders.applicationsDir / "tovalo2-client.desktop");
  // The line break in the search text proves that the command ends there, without the -hide and
  // -nosplash of the autostart entry.
  EXPECT_NE(client.find("Exec=" + app + "/tovalo2\n"), std::string::npos) << client;
  EXPECT_NE(client.find("Path=" + app + "\n"), std::string::npos) << client;
  EXPECT_NE(client.find("Icon=" + app + "/tovalo2.svg\n"), std::string::npos) << client;
  EXPECT_TRUE(fs::exists(folders.applicationsDir / "tovalo2-doriradu.desktop"));
  EXPECT_TRUE(fs::exists(folders.applicationsDir / "tovalo2-manager.desktop"));

  const std::string autoClient = ReadFile(folders.autostartDir / "tovalo2-client.desktop");
  EXPECT_NE(autoClient.find("Exec=" + app + "/tovalo2 -hide -nosplash\n"), std::string::npos)
      << autoClient;
  const std::string autoDoriradu = ReadFile(folders.autostartDir / "tovalo2-doriradu.desktop");
  EXPECT_NE(autoDoriradu.find("Exec=" + app + "/tovalo2-doriradu\n"), std::string::npos);
  // A default-made directory_iterator is the end, so the distance is the number of entries. Two
  // means that the manager got no autostart entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(folders.autostartDir), fs::directory_iterator()),
            2);
  EXPECT_NE(Report(report).find("Autostart entry \"Tovalo2 Client\""), std::string::npos);
}

TEST_F(SetupRunTest, ManagerInstallLeavesTheClientsCompanionsOut) {
  const SetupReport report = Run({Choice::Manager, false, false});
  ASSERT_TRUE(report.ok) << Report(report);
  EXPECT_TRUE(fs::exists(folders.appDir / "tovalo2-manager"));
  // The source folder does hold tovalo2, so $(IfFile tovalo2) has to be judged by what the list
  // installs and not by what lies beside it.
  EXPECT_FALSE(fs::exists(folders.appDir / "libOrvoPopUp.so"));
  EXPECT_FALSE(fs::exists(folders.appDir / "tovalo2"));
  // With no startup icon the folder isn't even created.
  EXPECT_FALSE(fs::exists(folders.autostartDir));
  EXPECT_TRUE(fs::exists(folders.applicationsDir / "tovalo2-manager.desktop"));
}

TEST_F(SetupRunTest, ASecondRunKeepsTheUsersFileAndReplacesThePrograms) {
  ASSERT_TRUE(Run({Choice::Full, false, false}).ok);
  // Both files now differ from their counterparts in the source. config.tvl counts as data and
  // keeps the user's text, while the program is replaced by the newer one.
  WriteFile(folders.appDir / "config.tvl", "the office's users");
  WriteFile(source / "tovalo2", "#!/bin/sh\n# newer\n");
  const SetupReport again = Run({Choice::Full, false, false});
  ASSERT_TRUE(again.ok) << Report(again);
  EXPECT_EQ(ReadFile(folders.appDir / "config.tvl"), "the office's users");
  EXPECT_EQ(ReadFile(folders.appDir / "tovalo2"), "#!/bin/sh\n# newer\n");
  EXPECT_NE(Report(again).find("Kept the existing " + (folders.appDir / "config.tvl").string()),
            std::string::npos);
}

TEST_F(SetupRunTest, AMissingSourceStopsBeforeAnythingIsCopied) {
  // In a full list the manager comes after tovalo2. That tovalo2 is not copied either shows that
  // every source is looked for before the first copy.
  fs::remove(source / "tovalo2-manager");
  const SetupReport report = Run({Choice::Full, true, true});
  EXPECT_FALSE(report.ok);
  EXPECT_NE(Report(report).find("tovalo2-manager is missing"), std::string::npos) << Report(report);
  EXPECT_FALSE(fs::exists(folders.appDir / "tovalo2"));
  EXPECT_FALSE(fs::exists(folders.applicationsDir));
}

TEST_F(SetupRunTest, ASharedFolderGivesTheDoriraduAUserDataFolder) {
  folders.sharedAppDir = true;
  ASSERT_TRUE(Run({Choice::Full, true, false}).ok);
  const std::string entry = ReadFile(folders.applicationsDir / "tovalo2-doriradu.desktop");
  // Without the two layers of escaping the script reads exec "$0" --data-dir and so on. The quotes
  // and the dollar sign each need a backslash for Exec, and that backslash is doubled for the
  // .desktop value.
  EXPECT_NE(entry.find("Exec=/bin/sh -c \"exec \\\\\"\\\\$0\\\\\" --data-dir "), std::string::npos)
      << entry;
  // The program's path is the word after the script, which sh -c takes as $0, so the shell
  // replaces itself with the Doriradu.
  EXPECT_NE(entry.find(" " + folders.appDir.string() + "/tovalo2-doriradu\n"), std::string::npos)
      << entry;
  // The client's shortcut keeps its direct command in a shared folder too.
  const std::string client = ReadFile(folders.applicationsDir / "tovalo2-client.desktop");
  EXPECT_NE(client.find("Exec=" + folders.appDir.string() + "/tovalo2\n"), std::string::npos);
}

// Every user's session starting a Doriradu of its own would fight over the same ports.
TEST_F(SetupRunTest, ASharedFolderNeverAutostartsTheDoriraduAndSaysHowToRunIt) {
  // Both boxes are ticked, yet only the client gets an autostart entry. The run still counts as
  // ok, and the report has to explain what was left out.
  folders.sharedAppDir = true;
  const SetupReport report = Run({Choice::Full, true, true});
  ASSERT_TRUE(report.ok) << Report(report);
  EXPECT_FALSE(fs::exists(folders.autostartDir / "tovalo2-doriradu.desktop"));
  EXPECT_TRUE(fs::exists(folders.autostartDir / "tovalo2-client.desktop"));
  EXPECT_NE(Report(report).find("The Doriradu was not added to autostart"), std::string::npos)
      << Report(report);
  EXPECT_NE(Report(report).find("systemctl enable --now tovalo2-doriradu"), std::string::npos);
}

TEST_F(SetupRunTest, AFolderOfOneUserStillAutostartsTheDoriradu) {
  // sharedAppDir is left as it is, so the ticked box is followed and the report has no such
  // notice.
  const SetupReport report = Run({Choice::Full, true, false});
  ASSERT_TRUE(report.ok) << Report(report);
  EXPECT_TRUE(fs::exists(folders.autostartDir / "tovalo2-doriradu.desktop"));
  EXPECT_EQ(Report(report).find("not added to autostart"), std::string::npos);
}

// A copy that fails half-way names what was installed and what was not.
TEST_F(SetupRunTest, ACopyFailingHalfWaySaysWhatWasAndWasNotInstalled) {
  // The source is there, so the check beforehand passes. The trouble comes only when the file is
  // to be put in place, since a file can't replace a folder that has something in it.
  WriteFile(folders.appDir / "tovalo2-manager" / "in the way", "x");  // a folder by that name
  const SetupReport report = Run({Choice::Full, true, true});
  EXPECT_FALSE(report.ok);
  const std::string text = Report(report);
  EXPECT_NE(text.find("cannot place " + (folders.appDir / "tovalo2-manager").string()),
            std::string::npos)
      << text;
  // The manager is sixth of the nine files, so five are named as installed and four, beginning
  // with the manager itself, as not installed.
  EXPECT_NE(text.find("The installation is incomplete. Files installed: readme.txt, "
                      "tovalo2.svg, libOrvoPopUp.so, tovalo2-doriradu and tovalo2; not "
                      "installed: tovalo2-manager, config.tvl, Tovalo2-Usage.pdf and "
                      "Tovalo2-Install-Admin.pdf."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("No shortcut or autostart entry was written."), std::string::npos);
  EXPECT_FALSE(fs::exists(folders.applicationsDir));
  // config.tvl follows the manager in the list, so its absence shows that copying stopped at the
  // first failure.
  EXPECT_FALSE(fs::exists(folders.appDir / "config.tvl"));
}

TEST_F(SetupRunTest, AShortcutFailingSaysThatEveryFileWasCopied) {
  // A plain file at this path keeps the folder for the shortcuts from being created. The files are
  // copied before that, so they stay in place.
  WriteFile(folders.applicationsDir, "a file where the folder belongs");
  const SetupReport report = Run({Choice::Manager, false, false});
  EXPECT_FALSE(report.ok);
  const std::string text = Report(report);
  EXPECT_TRUE(fs::exists(folders.appDir / "tovalo2-manager"));
  // The text covers two report lines, which also fixes their order: first that the files are
  // complete, then which entries are not.
  EXPECT_NE(text.find("Every file was copied.\nThe installation is incomplete. Shortcuts and "
                      "autostart entries installed: none; not installed: "
                      "tovalo2-manager.desktop."),
            std::string::npos)
      << text;
}

struct BadEntry {
  const char* name;
  const char* entry;
  // A part of the expected message, so that a case refused for some other reason still fails.
  const char* reason;
};
void PrintTo(const BadEntry& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
class BadFileEntries : public ::testing::TestWithParam<BadEntry> {};

TEST_P(BadFileEntries, AreRefusedBeforeAnythingIsCopied) {
  TempFolder source, app;
  WriteFile(source / "ok", "x");
  // The file that @../outside points to does exist, so the refusal must be about its name and not
  // about a missing source.
  WriteFile(source.path().parent_path() / "outside", "x");
  const auto entry = ParseFileEntry("File9", GetParam().entry);
  // Parsing takes the entry apart without judging it. The refusal has to come from PlanCopies.
  ASSERT_TRUE(entry);
  std::string error;
  // The good entry comes first, so one bad entry must be enough to refuse the whole list.
  const std::vector<ListedFile> files = {*ParseFileEntry("File1", "@ok,$(AppPath)"), *entry};
  EXPECT_FALSE(PlanCopies(files, source.path(), app.path(), error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// OtherFolder and UnknownCondition name the existing file ok, which leaves the destination or the
// condition as the only possible reason. Missing has a plain name and the right folder, but no
// file.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadFileEntries,
    ::testing::Values(BadEntry{"ParentFolder", "@../outside,$(AppPath)", "not a plain file name"},
                      BadEntry{"SubFolder", "@a/b,$(AppPath)", "not a plain file name"},
                      BadEntry{"Backslash", "@a\\b,$(AppPath)", "not a plain file name"},
                      BadEntry{"DotDot", "@..,$(AppPath)", "not a plain file name"},
                      BadEntry{"OtherFolder", "@ok,$(WinSysPath)", "is not $(AppPath)"},
                      BadEntry{"UnknownCondition", "@ok,$(AppPath),$(Always)", "not understood"},
                      BadEntry{"Missing", "@gone,$(AppPath)", "is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseFileEntry, SplitsTheFields) {
  const auto entry =
      ParseFileEntry("File3", "@libOrvoPopUp.so,$(AppPath),$(IfFile tovalo2),,S,,0.0.0.0");
  // Without this check the lines below would read an empty optional.
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "libOrvoPopUp.so");
  EXPECT_EQ(entry->destination, "$(AppPath)");
  EXPECT_EQ(entry->condition, "$(IfFile tovalo2)");
  // An entry needs the leading @ and, as the next line shows, a name after it.
  EXPECT_FALSE(ParseFileEntry("File1", "tovalo2,$(AppPath)"));
  EXPECT_FALSE(ParseFileEntry("File1", "@,$(AppPath)"));
}

// Letter case does not matter, as CONFIG.TVL shows. Names accepted here are those of the kind that
// a second run leaves alone, like config.tvl above.
TEST(IsDataFile, KnowsTheInstallationsData) {
  for (const char* name :
       {"config.tvl", "mobiles.tvl", "Doriradu.log", "interface.ini", "CONFIG.TVL"})
    EXPECT_TRUE(IsDataFile(name)) << name;
  for (const char* name : {"tovalo2", "readme.txt", "Tovalo2-Usage.pdf"})
    EXPECT_FALSE(IsDataFile(name)) << name;
}

TEST(ReadSetupList, AMissingListIsAnError) {
  TempFolder folder;
  ini::IniTab engine(ini::IniTabMode::Install);
  std::string error;
  EXPECT_FALSE(ReadSetupList(engine, (folder / "setup.lst").string(), error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  // Looking for the list must not create it as a side effect.
  EXPECT_FALSE(fs::exists(folder / "setup.lst"));
}

}  // namespace
}  // namespace tovalo::install
