// Users' passwords with the real program: the Manager sets one over TLS, the user is asked
// for it, logs in, gets a token that survives kill -9, the plain port refuses the password,
// and neither the password nor the token is written anywhere in clear.
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "TlsClient.h"
#include "common/ini/IniTab.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Separators.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {
namespace {

// Distinctive enough that finding it in a file or in the output can only mean the password itself
// was written there.
constexpr char kPassword[] = "Pa55-w0rd-e2e";
using Kind = wire::Credential::Kind;

// Skips records with other commands, because lists and notices may arrive between a request and
// its answer. The result is empty once the client has no further record to give, so callers test
// it first.
template <typename Client>
std::optional<wire::Record> Next(Client& client, std::string_view command) {
  for (;;) {
    auto record = client.NextRecord();
    if (!record || record->isCommand(command)) return record;
  }
}

// Every file of the folder, and config.tvl unscrambled.
std::string EverythingWritten(const QString& folder) {
  std::string all;
  // Hidden files and subfolders are included, so a temporary or backup copy holding a secret would
  // be found as well.
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) all += file.readAll().toStdString();
  }
  QFile config(folder + "/config.tvl");
  if (config.open(QIODevice::ReadOnly)) {
    std::string text = config.readAll().toStdString();
    // Changes the text in place and takes the file's path as well. The scrambled bytes were
    // already added by the loop above, so the result holds both forms.
    ini::ScrambleConfigText(text, QString(folder + "/config.tvl").toStdString());
    all += text;  // the same bytes unscrambled
  }
  return all;
}

class PasswordEndToEnd : public ::testing::Test {
 protected:
  // The Manager's password goes into the configuration through the ini engine. The server is
  // created here but not started, so a test starts it when the file is complete.
  void SetUp() override {
    folder.WriteConfig({{"alice", "Alice"}, {"bob", "Bobby"}});
    ini::IniTab engine(ini::IniTabMode::Doriradu);
    engine.Write("#General", "Password", "secret", folder.config());
    engine.Save(folder.config());
    server = std::make_unique<DoriraduProcess>(folder.path());
  }

  // Puts a new connection into client and leaves it open, so the caller can read what follows the
  // answer, such as the token. The checks inside use EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::optional<wire::Record> TlsLogin(const wire::Credential& credential,
                                       std::unique_ptr<TlsClient>& client) {
    client = std::make_unique<TlsClient>();
    EXPECT_TRUE(client->Connect(folder.clientTlsPort()));
    client->NextRecord();  // "identify"
    client->Send(wire::BuildIamWith("alice", "WS1", credential));
    return client->NextAnswer();
  }

  DataFolder folder;
  std::unique_ptr<DoriraduProcess> server;
};

TEST_F(PasswordEndToEnd, ManagerSetsAPasswordTheUserLogsInAndHisTokenSurvivesKillNine) {
  ASSERT_TRUE(server->StartAndWaitReady());
  TlsClient manager;
  ASSERT_TRUE(manager.Connect(folder.managerTlsPort()));
  manager.Send(wire::BuildPassword("secret", build::kLoginPhrase, "ADMINPC"));
  auto users = Next(manager, "passwordusers");
  ASSERT_TRUE(users.has_value());
  EXPECT_TRUE(wire::ParsePasswordUsers(*users).empty());
  manager.Send(wire::BuildUploadRecord(wire::BuildNameList(
      {wire::BuildSetUserPasswordLine("alice", kPassword)}, wire::kLineSeparator)));
  // The list may be sent again before the upload has taken effect, so empty ones are passed over.
  // A missing record ends the loop through the ASSERT.
  do {
    users = Next(manager, "passwordusers");
    ASSERT_TRUE(users.has_value());
  } while (wire::ParsePasswordUsers(*users).empty());
  EXPECT_EQ(wire::ParsePasswordUsers(*users), std::vector<std::string>{"alice"});

  std::unique_ptr<TlsClient> client;
  // An empty credential has to be answered with a request for the password, which tells this case
  // apart from an unknown user.
  auto answer = TlsLogin({}, client);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->command(), "rejected");
  EXPECT_EQ(answer->field(1), wire::kPasswordNeededText);
  answer = TlsLogin({Kind::Password, kPassword}, client);
  ASSERT_TRUE(answer && answer->isCommand("accepted"));
  const auto tokenRecord = client->NextRecord();
  ASSERT_TRUE(tokenRecord && tokenRecord->isCommand("token"));
  const std::string token(tokenRecord->field(1));
  ASSERT_EQ(token.size(), 64u);

  // The same login name from a plain connection is refused, whatever it sends.
  RawClient plain;
  ASSERT_TRUE(plain.Connect(folder.clientPort()));
  plain.NextRecord();
  // The password is the right one, so the refusal can only come from the connection being
  // unencrypted.
  plain.Send(wire::BuildIamWith("alice", "WS1", {Kind::Password, kPassword}));
  const auto refused = plain.NextAnswer();
  ASSERT_TRUE(refused && refused->isCommand("rejected"));
  EXPECT_EQ(refused->field(1), wire::kEncryptionNeededText);

  manager.Send(wire::BuildOptionsDumpRequest());
  const auto dump = Next(manager, "optionsdump");
  ASSERT_TRUE(dump.has_value());
  // The dump has to say that a hash exists. At the end of the test it is also searched for the
  // password and the token.
  EXPECT_NE(dump->field(1).find("PasswordHash=set"), std::string_view::npos);

  // No orderly end: the token was on disk before it was sent.
  client.reset();
  ASSERT_TRUE(server->SendSignal(SIGKILL));
  ASSERT_TRUE(server->WaitForExit());
  // Copied now because the process object, and the lines it collected, are replaced below. The
  // search for secrets has to cover both runs.
  const QStringList firstRun = server->lines();
  server = std::make_unique<DoriraduProcess>(folder.path());
  ASSERT_TRUE(server->StartAndWaitReady());
  // The token comes from the run that was killed, so acceptance proves that the new process read
  // it from the folder.
  answer = TlsLogin({Kind::Token, token}, client);
  ASSERT_TRUE(answer && answer->isCommand("accepted"));
  // Half a second is enough here, as silence is a good result too. Another record, such as the
  // user list, may arrive; just a "token" fails the check.
  const auto after = client->NextRecord(500);
  EXPECT_FALSE(after && after->isCommand("token")) << "a token login gets no new token";

  const std::string written = EverythingWritten(folder.path());
  std::string output = (firstRun + server->lines()).join('\n').toStdString();
  // Both secrets are searched for in three places: the folder's files, the output of both runs and
  // the Manager's dump.
  for (const std::string& secret : {std::string(kPassword), token}) {
    EXPECT_EQ(written.find(secret), std::string::npos) << "a data file holds a secret";
    EXPECT_EQ(output.find(secret), std::string::npos) << "standard output holds a secret";
    EXPECT_EQ(std::string(dump->field(1)).find(secret), std::string::npos);
  }
}

}  // namespace
}  // namespace tovalo::doriradu::testing
