// The headless start: its order, the initial users, the listeners.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "doriradu/core/GeneralSettings.h"

namespace tovalo::doriradu::testing {
namespace {

// Starts the core over a prepared config.tvl and checks what the start leaves behind: the
// rewritten file, the log lines and clients that can log in. WriteConfig has to come before
// StartCore, and listener failures are set before it too, because the start is where both take
// effect. Initial users count only while the config has no user, so the tests that add them write
// a config without user sections first. The constant is the settings line expected for a newly
// added user, each part ended by the byte 0x86.
const std::string kDefaultSettingsLine =
    "Settings=\x86"
    "12845056\x86"
    "16777215\x86"
    "True\x86"
    "100\x86";

TEST_F(DoriraduCoreTest, InitialUsersAreAddedWhenConfigHasNoUserYet) {
  WriteConfig("[#General]\r\nServerPort=5124");
  // An empty alias falls back to the login name, so ann becomes "ann", while ben keeps the alias
  // he was given.
  StartCore({{"ann", ""}, {"ben", "Benny"}});
  // Comparing the whole file also fixes the order: the given port, the seven general defaults that
  // were absent, then the users in the order they were passed, with no line end after the last
  // line.
  EXPECT_EQ(ReadUnscrambled(dir.File("config.tvl")),
            "[#General]\r\nServerPort=5124\r\nServerManagerPort=5127\r\nBeep=True\r\n"
            "WorkstationLimiting=False\r\nServerTlsPort=5125\r\nServerManagerTlsPort=5128\r\n"
            "PlainPorts=True\r\nRequirePasswords=False\r\n"
            "[ann]\r\n" +
                kDefaultSettingsLine +
                "\r\nAlias=ann\r\nAllowSMS=no\r\n"
                "[ben]\r\n" +
                kDefaultSettingsLine + "\r\nAlias=Benny\r\nAllowSMS=no");
  EXPECT_TRUE(Logged("(Doriradu) User ann alias ann added"));
  EXPECT_TRUE(Logged("(Doriradu) User ben alias Benny added"));
  const ConnectionId id = LogIn("BEN", "PC1");
  EXPECT_EQ(Received(id, "accepted")[0].field(2), "Benny") << "the directory knows them at once";
}

// The first start says once which defaults it took and writes them, so the file shows what
// the Doriradu does; a value the operator wrote wrong stays, and goes on being noted.
TEST_F(DoriraduCoreTest, FirstStartWritesTheGeneralDefaultsItUsed) {
  // Three ways to lack a valid value: ServerPort and WorkstationLimiting are absent,
  // ServerManagerPort is empty and Beep is wrong. The first two ways are filled in the file; the
  // wrong value is kept.
  WriteConfig(
      "[#General]\r\nPassword=secret\r\nBeep=maybe\r\nServerManagerPort=\r\n"
      "[alice]\r\nAlias=Alice");
  StartCore();
  const char* const kNotes[] = {
      "No valid \"ServerPort\" in #General of config.tvl: using 5124",
      "No valid \"ServerManagerPort\" in #General of config.tvl: using 5127",
      "No valid \"Beep\" in #General of config.tvl: using True",
      "No valid \"WorkstationLimiting\" in #General of config.tvl: using False",
  };
  for (const char* note : kNotes) EXPECT_TRUE(Logged(note)) << note;
  const std::string config = ReadUnscrambled(dir.File("config.tvl"));
  for (const char* line : {"ServerPort=5124\r\n", "ServerManagerPort=5127\r\n", "Beep=maybe\r\n",
                           "WorkstationLimiting=False\r\n"})
    EXPECT_NE(config.find(line), std::string::npos) << line;

  core->Stop();
  core.reset();
  // Notes of the first start would otherwise satisfy the checks below, which are about the second
  // start over the file that the first one wrote.
  logged.clear();
  StartCore();
  // Index 2 is the note on Beep. Its "maybe" is still in the file, whereas the other three keys
  // now have valid values and are no longer noted.
  EXPECT_TRUE(Logged(kNotes[2])) << "the operator's wrong value is still noted";
  for (const char* note : {kNotes[0], kNotes[1], kNotes[3]}) EXPECT_FALSE(Logged(note)) << note;
  EXPECT_EQ(core->settings().clientPort, 5124);
}

TEST_F(DoriraduCoreTest, InitialUserThatCannotBeAUserIsLoggedAndSkipped) {
  WriteConfig("");
  // The reserved name is refused in any letter case, "ANN" and "Ann" repeat a login name, and "cy"
  // asks for the alias that ann holds. "dee" comes last to show that a refused entry does not end
  // the list.
  StartCore({{"#general", ""},
             {"ann", "Ann"},
             {"a[b", ""},
             {"ANN", "Other"},
             {"cy", "ann"},
             {"Ann", ""},
             {"dee", "Dee"}});
  const std::string config = ReadUnscrambled(dir.File("config.tvl"));
  EXPECT_NE(config.find("[ann]"), std::string::npos);
  EXPECT_NE(config.find("[dee]"), std::string::npos);
  EXPECT_EQ(config.find("[#general]"), std::string::npos);
  EXPECT_EQ(config.find("[cy]"), std::string::npos);
  EXPECT_EQ(config.find("a[b"), std::string::npos);
  EXPECT_TRUE(
      Logged("Initial user #general was not added: '#General' is a Tovalo2 reserved name "
             "and may not be defined as a user"));
  EXPECT_TRUE(Logged("Initial user ANN was not added: You cannot use the same Login name twice."));
  EXPECT_TRUE(Logged("Initial user cy was not added: You cannot use the same Alias twice."));
  EXPECT_TRUE(Logged("Initial user Ann was not added: You cannot use the same Login name twice."));
  EXPECT_TRUE(Logged("(Doriradu) User dee alias Dee added"));
}

TEST_F(DoriraduCoreTest, InitialUsersAreIgnoredWhenConfigAlreadyHasUsers) {
  StartCore({{"ann", ""}});
  EXPECT_EQ(ReadUnscrambled(dir.File("config.tvl")).find("[ann]"), std::string::npos);
  EXPECT_FALSE(Logged("(Doriradu) User ann alias ann added"));
}

TEST_F(DoriraduCoreTest, LogIsRestartedBeforeTheInitialUsersLines) {
  // Gives the four keys whose absence would be noted, so that the log compared below holds no such
  // notes.
  WriteConfig(
      "[#General]\r\nServerPort=5124\r\nServerManagerPort=5127\r\nBeep=True\r\n"
      "WorkstationLimiting=False");
  StartCore({{"ann", ""}});
  // The heading must come first: restarting the log after the users were added would wipe their
  // lines. The port line follows once they are in.
  EXPECT_EQ(ReadFile(dir.File("Doriradu.log")),
            "Doriradu executed at 2024/03/05 10:00:00\r\n\r\n"
            "2024/03/05 10:00:00 - (Doriradu) User ann alias ann added\r\n"
            "2024/03/05 10:00:00 - Using: OFFICE (Port 5124)\r\n");
}

TEST_F(DoriraduCoreTest, ListenerThatCannotOpenIsLoggedAndTheServerRunsOn) {
  host.listenFailures[ListenerKind::Manager] = "The address is already in use";
  StartCore();
  EXPECT_TRUE(Logged("Cannot listen for the Manager on port 5127: The address is already in use"));
  // The client port works without the Manager's: one failed listener does not stop the other.
  const ConnectionId id = LogIn("alice", "PC1");
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
}

// The host may outlive the core (it does in the program): nothing the core scheduled, its
// timers or a login's pause, may run once the core is gone.
TEST_F(DoriraduCoreTest, NoContinuationOutlivesTheCore) {
  StartCore();
  const ConnectionId id = Connect();
  Bytes(id, Iam("alice", "PC1"));  // its pause is under way
  // Makes the zero below mean something: a pause must really be scheduled before the core is
  // destroyed.
  EXPECT_GT(host.scheduledCount(), 0u);
  core.reset();
  EXPECT_EQ(host.scheduledCount(), 0u);
  host.AdvanceSeconds(60);  // nothing left to run into a destroyed core
}

}  // namespace
}  // namespace tovalo::doriradu::testing
