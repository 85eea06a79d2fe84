// The start-up from the splash to the computer's name, with a scripted user: the first run,
// the login name in every "-log" variant and from the system, the stored port, the splash.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ScriptedStartupUi.h"
#include "client/app/StartupSteps.h"
#include "common/platform/SettingsStore.h"

namespace tovalo::client::app {
namespace {

using testing::ScriptedStartupUi;
using Log = std::vector<std::string>;

// Each test has its own settings file in a temporary folder, so a key that the test has not
// written is really absent. The user name function counts its calls, which shows whether the
// system was asked.
class StartupStepsTest : public ::testing::Test {
 protected:
  // The store and ui are shared by all runs of one test: later runs see what earlier ones saved,
  // and the log keeps growing.
  StartupOutcome Run(const char* commandLine) {
    return RunStartupSteps(ui, store, ParseSwitches(commandLine), names);
  }
  // With an address stored the steps skip the first-run message and the options dialog.
  void StoreAddress() { store.Write("Server", "ServerName", "doriradu.local"); }

  // Declared before store, which needs its path; members are destroyed in reverse order, so the
  // folder outlives the store.
  QTemporaryDir dir;
  platform::SettingsStore store{QDir(dir.path()).filePath("Tovalo2.conf")};
  ScriptedStartupUi ui;
  int userNameAsked = 0;
  SystemNames names{[this] {
                      ++userNameAsked;
                      return QStringLiteral("sysuser");
                    },
                    [] { return QStringLiteral("desk-7"); }};
};

TEST_F(StartupStepsTest, FirstRunAsksForTheAddressAndGoesOnWithIt) {
  // Plays the user: the dialog must open with an empty name and the default port, and Ok() leads
  // to the "Save settings?" box expected in the log.
  ui.options = [](ui::OptionsDialog& dialog) {
    EXPECT_EQ(dialog.nameBox()->text(), "");
    EXPECT_EQ(dialog.portBox()->text(), "5124");
    dialog.nameBox()->setText("doriradu.local");
    dialog.Ok();
  };
  const StartupOutcome out = Run("");
  // The splash gives up its topmost place before the first box and gets it back after the last
  // one, so it does not cover what the user has to answer.
  EXPECT_EQ(ui.log, (Log{"splash", "splash released", "message box: Tovalo2", "options",
                         "message box: Save settings?", "splash topmost"}));
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text,
            "Tovalo2 has not been run on this machine before. You need to set up your Server "
            "options now. "
            "Press OK to enter the Tovalo2 options window.");
  EXPECT_FALSE(ui.boxes[0].yesNo);
  EXPECT_FALSE(ui.boxes[0].icon);
  EXPECT_FALSE(ui.boxes[0].scrolling);
  EXPECT_TRUE(out.proceed);
  EXPECT_EQ(out.serverName, "doriradu.local");
  EXPECT_EQ(out.serverPort, 5124);
  EXPECT_EQ(store.Read("Server", "ServerName"), "doriradu.local");
  // The port is saved too, although the user left the default in the box.
  EXPECT_EQ(store.Read("Server", "ServerPort"), "5124");
  EXPECT_EQ(out.loginName, "sysuser");
}

TEST_F(StartupStepsTest, FirstRunWithoutAnAddressEndsBeforeTheLogin) {
  const std::pair<std::function<void(ui::OptionsDialog&)>, const char*> leaveEmpty[] = {
      {[](ui::OptionsDialog& dialog) { dialog.reject(); }, "absent"},  // Cancel saves nothing
      {[](ui::OptionsDialog& dialog) { dialog.Ok(); }, ""},            // OK saves the empty name
  };
  // The cancelled case must run first, while the key is absent. Once OK has saved the empty name,
  // Read no longer falls back to "absent".
  for (const auto& [script, stored] : leaveEmpty) {
    ui.options = script;
    // These switches would bring up the login dialog, so its absence from the log shows that the
    // steps stopped before it.
    EXPECT_FALSE(Run("-log -logshow").proceed);
    EXPECT_EQ(store.Read("Server", "ServerName", "absent").toStdString(), stored);
  }
  EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "login"), 0);
  EXPECT_EQ(userNameAsked, 0);
}

TEST_F(StartupStepsTest, StoredAddressAndPort) {
  // The absent case has to be first, because the later rows write the key into the shared store.
  // Spaces around a number are accepted, while text, 0 and 40000 fall back to 5124.
  const std::pair<std::optional<const char*>, int> cases[] = {{std::nullopt, 5124}, {"6000", 6000},
                                                              {" 6001 ", 6001},     {"junk", 5124},
                                                              {"40000", 5124},      {"0", 5124}};
  StoreAddress();
  for (const auto& [stored, port] : cases) {
    if (stored) store.Write("Server", "ServerPort", *stored);
    const StartupOutcome out = Run("-nosplash");
    EXPECT_EQ(out.serverPort, port) << stored.value_or("absent");
    EXPECT_EQ(out.serverName, "doriradu.local");
    EXPECT_TRUE(out.proceed);
  }
  EXPECT_TRUE(ui.log.empty()) << "a stored address is no first run";
}

// Tls=true: the client connects to the TLS port (5125 when none or no port is stored).
TEST_F(StartupStepsTest, EncryptedConnectionsUseTheTlsPort) {
  StoreAddress();
  store.Write("Server", "ServerPort", "6000");
  EXPECT_FALSE(Run("-nosplash").tls);  // absent: an upgraded client stays plain
  store.Write("Server", "Tls", "true");
  // The plain port 6000 stays stored through all rows, so 5125 for an absent or unreadable TLS
  // port shows that the plain one is not used in its place.
  const std::pair<std::optional<const char*>, int> cases[] = {
      {std::nullopt, 5125}, {"7125", 7125}, {"junk", 5125}};
  for (const auto& [stored, port] : cases) {
    if (stored) store.Write("Server", "ServerTlsPort", *stored);
    const StartupOutcome out = Run("-nosplash");
    EXPECT_TRUE(out.tls);
    EXPECT_EQ(out.serverPort, port) << stored.value_or("absent");
  }
}

// One row of the login table. saved as nullopt leaves the key unwritten, which differs from an
// empty name; storedAfter is then "absent", the fallback given to Read. An empty user leaves the
// login dialog without an answer script.
struct LoginCase {
  const char* commandLine;
  std::optional<const char*> saved;  // "Client"/"LoginName"
  std::function<void(ui::LoginDialog&)> user;
  bool dialogShown;
  const char* loginName;
  const char* storedAfter;
};

TEST_F(StartupStepsTest, LoginNameWithLog) {
  // "-logshow" asks each time, "-logreg" only when the saved name is empty or absent, and plain
  // "-log" does not ask. The name in use loses its spaces but the store keeps it as typed: "bob
  // smith" gives "bobsmith" and is saved as "bob smith". Unticked or cancelled, the store stays as
  // it was.
  const LoginCase cases[] = {
      {"-log", "alice", {}, false, "alice", "alice"},
      {"-log", "", {}, false, "", ""},  // an empty saved name is used as it is
      {"-log", std::nullopt, {}, false, "", "absent"},
      {"-LogShow", "alice", ScriptedStartupUi::TypeLogin("bob smith", true), true, "bobsmith",
       "bob smith"},
      {"-logshow", "alice", ScriptedStartupUi::TypeLogin("carol", false), true, "carol", "alice"},
      {"-logshow", "alice", [](ui::LoginDialog& d) { d.reject(); }, true, "alice", "alice"},
      {"-logreg", "", ScriptedStartupUi::TypeLogin(" dave ", true), true, "dave", " dave "},
      {"-logreg", std::nullopt, ScriptedStartupUi::TypeLogin("erin", false), true, "erin",
       "absent"},
      {"-logreg", "frank", {}, false, "frank", "frank"},
      {"x-logregx", " g h ", {}, false, "gh", " g h "},
  };
  StoreAddress();
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + " saved " + c.saved.value_or("absent"));
    // A fresh folder, store and ui for each row, so a name saved by one row cannot reach the next.
    QTemporaryDir caseDir;
    platform::SettingsStore caseStore(QDir(caseDir.path()).filePath("Tovalo2.conf"));
    caseStore.Write("Server", "ServerName", "doriradu.local");
    if (c.saved) caseStore.Write("Client", "LoginName", *c.saved);
    ScriptedStartupUi caseUi;
    caseUi.login = c.user;
    const StartupOutcome out =
        RunStartupSteps(caseUi, caseStore, ParseSwitches(c.commandLine), names);
    EXPECT_EQ(out.loginName.toStdString(), c.loginName);
    EXPECT_EQ(caseStore.Read("Client", "LoginName", "absent").toStdString(), c.storedAfter);
    // The splash closes with "-log" even when no dialog follows, and before the dialog when one
    // does.
    Log expected{"splash", "splash closed"};
    if (c.dialogShown) expected.push_back("login");
    EXPECT_EQ(caseUi.log, expected);
    if (c.dialogShown) {
      EXPECT_EQ(caseUi.loginPrepared, std::make_pair(std::string(c.saved.value_or("")), true))
          << "the dialog opens with the saved name, ticked";
    }
  }
  // The rows share the fixture's names, so the count covers all of them.
  EXPECT_EQ(userNameAsked, 0) << "with -log the system is not asked";
}

TEST_F(StartupStepsTest, LoginNameFromTheSystemIsCleaned) {
  // The name is cut at the first null character, then loses its spaces and tabs, inner ones too;
  // if nothing is left it becomes "Me". So a null before "root" gives "Me", and "bob", null,
  // "junk" gives "bob". The null is added as a QChar because a plain literal would end there.
  const std::pair<QString, const char*> cases[] = {
      {"Eve Adams", "EveAdams"},
      {"  \tann lee\t ", "annlee"},
      {"", "Me"},
      {QString(QChar(0)) + "root", "Me"},
      {"bob" + QString(QChar(0)) + "junk", "bob"},
  };
  StoreAddress();
  for (const auto& [system, expected] : cases) {
    // Takes the place of the fixture's counting function for this row.
    names.userName = [system] { return system; };
    ScriptedStartupUi caseUi;
    const StartupOutcome out = RunStartupSteps(caseUi, store, ParseSwitches("-nosplash"), names);
    EXPECT_EQ(out.loginName.toStdString(), expected) << system.toStdString();
    EXPECT_TRUE(caseUi.log.empty()) << "no login dialog without -log";
  }
}

TEST_F(StartupStepsTest, SplashAndComputerName) {
  StoreAddress();
  // The computer name is cut at a null character in the same way as the user name.
  names.computerName = [] { return "desk-7" + QString(QChar(0)) + "rest"; };
  EXPECT_EQ(Run("-nosplash").workstationName, "desk-7");
  EXPECT_TRUE(ui.log.empty());
  // Without "-log" the splash stays up until the connection is started.
  const StartupOutcome out = Run("-NOSPLASHX -hide");
  EXPECT_TRUE(ui.log.empty()) << "the switch is found inside a longer word, in capitals";
  EXPECT_TRUE(out.proceed);
  // Both runs above left the log empty, so the single entry comes from this one; "-hide" does not
  // hold back the splash.
  Run("-hide");
  EXPECT_EQ(ui.log, Log{"splash"});
  EXPECT_TRUE(ui.splashVisible);
}

}  // namespace
}  // namespace tovalo::client::app
