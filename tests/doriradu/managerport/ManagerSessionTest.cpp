// A Manager session against the real server: the password set from the command line, the
// login, an upload that clients feel at once, a disconnection, and one Manager at a time.
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "FreePort.h"
#include "RawClient.h"
#include "common/ini/IniTab.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {
namespace {

using wire::BuildLine;
using wire::BuildRecord;

// The space inside is deliberate test data: the password has to come through standard input and
// the wire record as one value, not cut at the blank.
constexpr char kPassword[] = "s3cret pass";

// Gives config.tvl as readable text by running its bytes through ScrambleConfigText in place, with
// the folder's own config as the second argument. A file that cannot be opened gives an empty
// text, so a check that something is absent should be paired with one that something is present.
std::string ReadConfigText(const DataFolder& folder) {
  QFile file(folder.File("config.tvl"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::string text = file.readAll().toStdString();
  ini::ScrambleConfigText(text, folder.config());
  return text;
}

class ManagerSessionTest : public ::testing::Test {
 protected:
  // The order matters: the config with its one user is written first, a separate run of the server
  // binary then stores the password in that folder and exits, and only after that does the real
  // server start on it.
  void SetUp() override {
    folder_.WriteConfig({{"demo1", "Alice"}});
    QProcess setPassword;
    setPassword.start(TOVALO2_DORIRADU_BINARY,
                      {"--data-dir", folder_.path(), "--set-manager-password"});
    ASSERT_TRUE(setPassword.waitForStarted(DoriraduProcess::kWaitMs));
    setPassword.write(QByteArray(kPassword) + "\n");
    // Closing the channel gives the child an end of input after the one line, so it cannot sit
    // waiting for more.
    setPassword.closeWriteChannel();
    ASSERT_TRUE(setPassword.waitForFinished(DoriraduProcess::kWaitMs));
    // waitForFinished is also true for a run that ended with an error, so the exit code is checked
    // on its own.
    ASSERT_EQ(setPassword.exitCode(), 0) << setPassword.readAllStandardError().toStdString();
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
  }

  // A Manager connection that has sent its password; the first answer.
  std::optional<wire::Record> Login(RawClient& manager, const std::string& password) {
    // A failed connection and a missing answer both come back as nullopt. After "accepted" the
    // server sends further records; they stay unread on the connection for the caller to take or
    // skip.
    if (!manager.Connect(folder_.managerPort())) return std::nullopt;
    manager.Send(wire::BuildPassword(password, build::kLoginPhrase, "ADMINPC"));
    return manager.NextRecord();
  }

  // The ASSERTs in here leave only this helper, not the test that called it, so a test goes on
  // after a failure in it.
  void LogInClient(RawClient& client, const std::string& login, const std::string& workstation,
                   const std::string& expected) {
    ASSERT_TRUE(client.Connect(folder_.clientPort()));
    ASSERT_TRUE(client.NextRecord().has_value());  // "identify"
    client.Send(BuildRecord("iam", login, workstation, ""));
    const auto answer = client.NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->command(), expected) << Describe(*answer);
  }

  // Declared before server_ because the server's initializer takes the folder's path; destruction
  // runs the other way round, so the server object goes before its folder.
  DataFolder folder_;
  DoriraduProcess server_{folder_.path()};
};

TEST_F(ManagerSessionTest, PasswordFromTheCommandLineIsStoredOnlyAsAHash) {
  const std::string text = ReadConfigText(folder_);
  EXPECT_NE(text.find("Password=$pbkdf2-sha256$"), std::string::npos) << text;
  // This absence means something only because the check above has shown that the text was read and
  // unscrambled.
  EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST_F(ManagerSessionTest, LoginUploadAndDisconnectTakeEffectForClients) {
  RawClient manager;
  const auto refused = Login(manager, "wrong");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->command(), "incorrectpassword");
  // Sent on the same connection: a wrong password is answered but does not end the session, so the
  // Manager may try again.
  manager.Send(wire::BuildPassword(kPassword, build::kLoginPhrase, "ADMINPC"));
  const auto accepted = manager.NextRecord();
  ASSERT_TRUE(accepted.has_value());
  ASSERT_EQ(accepted->command(), "accepted") << Describe(*accepted);
  const wire::DirectoryDump dump = wire::ParseManagerAccepted(*accepted);
  ASSERT_EQ(dump.users.size(), 1u);
  EXPECT_EQ(dump.users[0].alias, "Alice");
  EXPECT_EQ(dump.clientPort(), std::to_string(folder_.clientPort()));
  // Who has a password comes between the directory and "done".
  const auto passwordUsers = manager.NextRecord();
  ASSERT_TRUE(passwordUsers.has_value());
  EXPECT_EQ(passwordUsers->command(), "passwordusers");
  const auto done = manager.NextRecord();
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->command(), "done");

  // The client port is the one already in use, so this upload does not move the listener. Limiting
  // is switched on together with the one allowed workstation, WS-OK, which decides the two client
  // logins below.
  wire::UploadSettings settings;
  settings.workstationLimiting = true;
  settings.clientPort = std::to_string(folder_.clientPort());
  settings.globalBeep = false;
  manager.Send(wire::BuildUploadRecord(wire::BuildUploadBody(
      {BuildLine("adduser", "demo3", "Carol", "No"), BuildLine("addworkstation", "WS-OK")},
      settings)));
  // The log line shows that the upload has been applied; without this wait the client logins could
  // overtake it.
  ASSERT_TRUE(server_.WaitForLine("(ADMINPC) User demo3 alias Carol added"));

  RawClient elsewhere;
  LogInClient(elsewhere, "demo3", "WS-ELSE", "rejected");
  RawClient carol;
  // The same user is refused from WS-ELSE and let in from "ws-ok", so the workstation decides, and
  // its case does not matter against the stored WS-OK.
  LogInClient(carol, "demo3", "ws-ok", "accepted");

  // The user is named by alias, not by the login demo3, and in another case than the stored
  // "Carol".
  manager.Send(wire::BuildDisconnectUser("CAROL"));
  const auto rejected = carol.NextAnswer();
  ASSERT_TRUE(rejected.has_value());
  EXPECT_EQ(rejected->command(), "rejected");
  EXPECT_TRUE(server_.WaitForLine("Disconnecting Carol"));
  // A disconnection ends the session only: demo3 stays in the user list, and the upload added to
  // demo1 instead of replacing it.
  EXPECT_EQ(folder_.ReadUsers(), (std::vector<std::pair<std::string, std::string>>{
                                     {"demo1", "Alice"}, {"demo3", "Carol"}}));
}

// A port held by another program: the server keeps listening where it was, config.tvl
// keeps the old port, and the same upload once the port is free moves the listener.
TEST_F(ManagerSessionTest, ClientPortInUseKeepsTheServerReachableAndIsTriedAgainLater) {
  RawClient manager;
  const auto accepted = Login(manager, kPassword);
  ASSERT_TRUE(accepted.has_value());
  ASSERT_EQ(accepted->command(), "accepted");
  QTcpServer busy;
  ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, FreePort()));
  // The number is needed twice: as text for the upload and the log lines, and as a port to connect
  // to after busy has been closed.
  const quint16 busyNumber = busy.serverPort();
  const std::string busyPort = std::to_string(busyNumber);
  const std::string oldPort = std::to_string(folder_.clientPort());
  wire::UploadSettings settings;
  settings.clientPort = busyPort;
  // Built once and sent twice, so nothing but the state of the port differs between the two
  // attempts. The body carries no user or workstation lines, only the settings.
  const std::string upload = wire::BuildUploadRecord(wire::BuildUploadBody({}, settings));

  manager.Send(upload);
  // Waiting for the refusal first makes sure the checks below see the server after it has dealt
  // with the upload, not before.
  ASSERT_TRUE(server_.WaitForLine(
      "Sorry, the Client Port selected is already being used, please try again"));
  RawClient client;
  ASSERT_TRUE(client.Connect(folder_.clientPort()));
  const auto identify = client.NextRecord();
  ASSERT_TRUE(identify.has_value()) << "the old listener still serves";
  EXPECT_EQ(identify->command(), "identify");
  EXPECT_NE(ReadConfigText(folder_).find("ServerPort=" + oldPort), std::string::npos);
  // This is the very line awaited after the second attempt, so it must not be there yet, or that
  // wait would be met by the first one.
  EXPECT_FALSE(server_.FindLine(QString::fromStdString("Changed Server Port to " + busyPort)));

  busy.close();
  manager.Send(upload);  // the same port again
  // Connecting before this line appears could reach the port while nothing listens on it yet.
  ASSERT_TRUE(server_.WaitForLine(QString::fromStdString("Changed Server Port to " + busyPort)));
  RawClient moved;
  ASSERT_TRUE(moved.Connect(busyNumber));
  const auto again = moved.NextRecord();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->command(), "identify");
  EXPECT_NE(ReadConfigText(folder_).find("ServerPort=" + busyPort), std::string::npos);
}

// Passwords from connections that leave 20 ms later are not checked once gone, so the
// administrator who comes after them is answered at once.
TEST_F(ManagerSessionTest, AfterAFloodOfPasswordsFromConnectionsThatLeftTheAdminIsSoonIn) {
  for (int i = 0; i < 100; ++i) {
    // The client lives for one turn of the loop, so its connection is dropped about 20 ms after
    // the password was sent. The whole flood takes at least 100 x 20 ms = 2 s.
    RawClient flood;
    ASSERT_TRUE(flood.Connect(folder_.managerPort()));
    flood.Send(wire::BuildPassword(kPassword, build::kLoginPhrase, "FLOOD"));
    QThread::msleep(20);
  }
  // Started after the flood, so the limit covers only the administrator's own connection and
  // answer. If all 100 checks were still waiting ahead, 50 ms for each would already use up the
  // 5000 ms.
  QElapsedTimer waited;
  waited.start();
  RawClient admin;
  const auto answer = Login(admin, kPassword);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->command(), "accepted");
  EXPECT_LT(waited.elapsed(), 5000);
}

TEST_F(ManagerSessionTest, SecondManagerIsClosedWhileTheFirstIsLoggedIn) {
  RawClient first;
  const auto accepted = Login(first, kPassword);
  ASSERT_TRUE(accepted.has_value());
  ASSERT_EQ(accepted->command(), "accepted");
  RawClient second;
  ASSERT_TRUE(second.Connect(folder_.managerPort()));
  // The second connection is closed before it has sent a password, so it is the open session of
  // the first that shuts it out.
  EXPECT_TRUE(second.WaitForClose());
  first.Send(wire::BuildOptionsDumpRequest());
  std::optional<wire::Record> dump;
  // Login read only "accepted", so the rest of the login's records come first and are skipped
  // here. The loop also ends when no record arrives, which the ASSERT after it reports.
  do {
    dump = first.NextRecord();
  } while (dump.has_value() && dump->command() != "optionsdump");
  ASSERT_TRUE(dump.has_value());
  EXPECT_NE(dump->field(1).find("[demo1]"), std::string::npos);
  // Password hashes must not leave the server in the dump; finding [demo1] just before shows that
  // the dump is not simply empty.
  EXPECT_EQ(dump->field(1).find("$pbkdf2"), std::string::npos);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
