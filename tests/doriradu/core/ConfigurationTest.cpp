// config.tvl and mobiles.tvl: the directory rebuild, the write hold and the saves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "CoreFixture.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/GeneralSettings.h"

namespace tovalo::doriradu::testing {
namespace {

// Tests compare this number to tell whether a save put a new file in place. The struct starts
// zeroed, so a failed stat gives 0.
ino_t Inode(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

// Write must run first, since configuration is null until then. The members are destroyed in
// reverse order, so the Configuration goes before the engine and the directory it was given.
class DoriraduConfigurationTest : public ::testing::Test {
 protected:
  DoriraduConfigurationTest() : engine(ini::IniTabMode::Doriradu) {}
  void Write(const char* config, const char* mobiles = "") {
    WriteScrambled(dir.File("config.tvl"), config);
    WriteScrambled(dir.File("mobiles.tvl"), mobiles);
    configuration = std::make_unique<Configuration>(dir.path().string(), engine);
  }
  TempDir dir;
  ini::IniTab engine;
  std::unique_ptr<Configuration> configuration;
};

// The input carries the odd cases: empty workstation names are dropped, and "yes", "YES" and "Yes
// " with a trailing space all leave SMS off.
TEST_F(DoriraduConfigurationTest, RebuildReadsUsersWorkstationsAndPhonesInFileOrder) {
  Write(
      "[#gENERAL]\r\nWorkstations=,PC1,,pc2,\r\n"
      "[zed]\r\nAlias=Zed\r\nAllowSMS=Yes\r\n"
      "[amy]\r\nAllowSMS=yes\r\n"
      "[bo]\r\nAlias=Bo\r\nAllowSMS=YES\r\n"
      "[cy]\r\nAlias=Cy\r\nAllowSMS=Yes \r\n",
      "[Van]\r\nNumber=0456\r\n[Boss]\r\nNumber=0123");
  EXPECT_TRUE(configuration->ReloadDirectory());
  const UserDirectory& directory = configuration->directory();
  ASSERT_EQ(directory.users().size(), 4u) << "#General in any case is not a user";
  const std::vector<std::tuple<std::string, std::string, bool>> expected = {
      {"zed", "Zed", true}, {"amy", "", false}, {"bo", "Bo", false}, {"cy", "Cy", false}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(directory.users()[i].login, std::get<0>(expected[i]));
    EXPECT_EQ(directory.users()[i].alias, std::get<1>(expected[i]));
    EXPECT_EQ(directory.users()[i].sms, std::get<2>(expected[i])) << "only exactly \"Yes\"";
  }
  EXPECT_EQ(directory.workstations(), (std::vector<std::string>{"PC1", "pc2"}));
  ASSERT_EQ(directory.mobiles().size(), 2u);
  EXPECT_EQ(directory.mobiles()[0].name, "Van");
  EXPECT_EQ(directory.mobiles()[1].number, "0123");
  // Lookups ignore case, while the lists keep the spelling of the file.
  EXPECT_EQ(directory.FindUser("ZED")->alias, "Zed");
  EXPECT_TRUE(directory.HasWorkstation("PC2"));
  EXPECT_FALSE(directory.HasWorkstation(""));
  EXPECT_EQ(directory.FindMobile("van")->number, "0456");
  EXPECT_EQ(directory.allUsersField(),
            "Zed\xDF\xDF"
            "Bo\xDF"
            "Cy\xDF")
      << "an empty alias keeps its place";
}

// ReloadDirectory returns whether the set of user sections changed, not whether anything was
// reread: the new alias and the new phone are in the directory although it returns false.
TEST_F(DoriraduConfigurationTest, OnlyAChangeInTheSetOfSectionNamesCounts) {
  Write("[#General]\r\n[amy]\r\nAlias=Amy", "[Van]\r\nNumber=1");
  EXPECT_TRUE(configuration->ReloadDirectory()) << "the first rebuild sees every section as new";
  EXPECT_FALSE(configuration->ReloadDirectory());

  ini::cInifile& config = configuration->EditConfig();
  config.setSection("amy");
  config.setKey("Alias");
  config.setValue(std::string("Amelia"));
  ini::cInifile& mobiles = configuration->EditMobiles();
  mobiles.setSection("Truck");
  mobiles.setKey("Number");
  mobiles.setValue(std::string("2"));
  EXPECT_FALSE(configuration->ReloadDirectory()) << "an alias or a phone is no new user";
  EXPECT_EQ(configuration->directory().users()[0].alias, "Amelia");
  EXPECT_EQ(configuration->directory().mobiles().size(), 2u);

  configuration->AddUser("ben", "Ben", "no");
  EXPECT_TRUE(configuration->ReloadDirectory());
  // DeleteSection works on the section selected before it, and the selection carries over between
  // the two EditConfig calls.
  configuration->EditConfig().setSection("ben");
  configuration->EditConfig().DeleteSection();
  EXPECT_TRUE(configuration->ReloadDirectory());
}

TEST_F(DoriraduConfigurationTest, WriteHoldKeepsSaveConfigFromWritingUntilReleased) {
  Write("[#General]\r\n[amy]\r\nAlias=Amy");
  const std::string path = dir.File("config.tvl");
  EXPECT_TRUE(configuration->writeHeld()) << "set from the start";
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Held);
  configuration->ReleaseWriteHold();
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Written) << "the first save writes";

  // The change is made in memory while saving is allowed, then the hold comes back before it is
  // saved. The held attempt must not mark it as saved, or the save after the release would find
  // nothing to write.
  configuration->SetUserValue("amy", "Settings", "blob");
  configuration->SetWriteHold();  // a rebuild ran meanwhile
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Held);
  EXPECT_EQ(ReadUnscrambled(path).find("blob"), std::string::npos);

  configuration->ReleaseWriteHold();  // the next operation that writes
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Written);
  EXPECT_EQ(ReadUnscrambled(path), "[#General]\r\n[amy]\r\nAlias=Amy\r\nSettings=blob")
      << "the change the hold kept back is not lost";
}

TEST_F(DoriraduConfigurationTest, SaveWritesOnlyWhenTheTableDiffersFromTheLastSave) {
  Write("[#General]\r\n[amy]\r\nAlias=Amy");
  const std::string path = dir.File("config.tvl");
  configuration->ReleaseWriteHold();
  // The first save writes even though nothing was edited, and gives the later ones a state to
  // compare with.
  ASSERT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Written);
  const ino_t written = Inode(path);

  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Unchanged);
  // Setting a value again does not count as a change, because the contents are compared and not
  // the number of edits.
  configuration->SetUserValue("amy", "Alias", "Amy");  // the same value again
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Unchanged);
  EXPECT_EQ(Inode(path), written) << "no new file";

  configuration->SetUserValue("amy", "Alias", "Amelia");
  EXPECT_EQ(configuration->SaveConfig().outcome, SaveOutcome::Written);
  EXPECT_NE(Inode(path), written);
}

// Starts from an empty file, so the text below is all that AddUser produced. The literal is split
// after each \x86 because the digits behind it would otherwise become part of the escape.
TEST_F(DoriraduConfigurationTest, NewUserGetsTheDefaultSettingsAliasAndSmsInThatOrder) {
  Write("");
  configuration->AddUser("amy", "Amy", "no");
  configuration->ReleaseWriteHold();
  configuration->SaveConfig();
  EXPECT_EQ(ReadUnscrambled(dir.File("config.tvl")),
            "[amy]\r\nSettings=\x86"
            "12845056\x86"
            "16777215\x86"
            "True\x86"
            "100\x86\r\nAlias=Amy\r\nAllowSMS=no");
}

TEST_F(DoriraduCoreTest, LoginThatChangesNothingWritesNoFile) {
  StartCore();
  const std::string path = dir.File("config.tvl");
  // Taken after the start, so a file written while starting does not count against the logins.
  const ino_t afterStart = Inode(path);
  LogIn("alice", "PC1");
  LogIn("bob", "PC2");
  EXPECT_EQ(Inode(path), afterStart);
}

TEST_F(DoriraduCoreTest, RebuildEvery15SecondsBroadcastsOnlyWhenUsersComeOrGo) {
  StartCore();
  const ConnectionId alice = LogIn("alice", "PC1");
  // Lets the broadcast of alice's login pass before the lists are counted.
  host.AdvanceSeconds(10);
  const std::size_t listsBefore = Received(alice, "userlist").size();

  ini::cInifile& config = core->configuration().EditConfig();
  config.setSection("bob");
  config.setKey("Alias");
  config.setValue(std::string("Robert"));
  // Goes from 10.5 s to 25.5 s and so over the rebuild at 15 s, which takes in the new alias
  // without sending a list.
  host.AdvanceSeconds(15);
  EXPECT_EQ(Received(alice, "userlist").size(), listsBefore) << "a changed alias is no new user";

  core->configuration().AddUser("dan", "Dan", "no");
  host.AdvanceSeconds(4);  // t = 29.5 s
  EXPECT_EQ(Received(alice, "userlist").size(), listsBefore);
  host.AdvanceSeconds(1);  // the rebuild at 30 s
  // The added user sets off the broadcast, and its list of all users also carries the alias
  // "Robert" that the earlier rebuild had picked up silently.
  ASSERT_EQ(Received(alice, "userlist").size(), listsBefore + 1);
  EXPECT_EQ(Received(alice, "userlist").back().field(2),
            "Alice\xDF"
            "Robert\xDF"
            "Carol\xDF"
            "Dan\xDF");
  EXPECT_TRUE(core->configuration().writeHeld()) << "set again at the end of every rebuild";
}

TEST_F(DoriraduCoreTest, OrderlyStopWritesWhatTheWriteHoldKeptBack) {
  StartCore();
  host.AdvanceSeconds(15);  // a rebuild sets the hold
  // Changed in memory only; the save that follows is held back, so the file can get this value
  // from the stop alone.
  core->configuration().SetUserValue("carol", "Messages", "kept");
  EXPECT_EQ(core->configuration().SaveConfig().outcome, SaveOutcome::Held);
  core->Stop();
  // The stop writes despite the hold, without the test releasing it.
  EXPECT_NE(ReadUnscrambled(dir.File("config.tvl")).find("Messages=kept"), std::string::npos);
  EXPECT_EQ(host.scheduledCount(), 0u) << "no timer runs after the stop";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
