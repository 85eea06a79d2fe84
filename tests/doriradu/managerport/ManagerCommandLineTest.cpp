// The manager options of the real program: --set-manager-password and its refusals, and
// --manager-address.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/ini/IniTab.h"
#include "common/wire/ManagerMessages.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {
namespace {

// These tests run the program's password command on a temporary data folder and then look at its
// exit code, its error text and the config it leaves behind. SetPassword feeds standard input and
// collects the outcome, while ConfigText and HoldsHash read the stored result. Two further tests
// start a server, one to show that the command is refused meanwhile and one to log in with the
// stored password. The last starts the program with a bad address and expects it to exit.
struct Finished {
  int exitCode = -1;
  QString errors;
};

// --set-manager-password on the folder, with input on standard input.
Finished SetPassword(const DataFolder& folder, const QByteArray& input) {
  QProcess process;
  process.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", folder.path(), "--set-manager-password"});
  if (!process.waitForStarted(DoriraduProcess::kWaitMs)) return {};
  process.write(input);
  // Signals end of input. Without it, a program waiting for a line end or for more input, as in
  // the cases without one, could wait until the timeout.
  process.closeWriteChannel();
  if (!process.waitForFinished(DoriraduProcess::kWaitMs)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

std::string ConfigText(const DataFolder& folder) {
  QFile file(folder.File("config.tvl"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::string text = file.readAll().toStdString();
  // Changes the text in place; the searches and comparisons below work on the result, not on the
  // raw bytes of the file.
  ini::ScrambleConfigText(text, folder.config());
  return text;
}

bool HoldsHash(const DataFolder& folder) {
  // Only the prefix naming the scheme is compared, so the check does not depend on the hash value
  // that follows.
  return ConfigText(folder).find("Password=$pbkdf2-sha256$") != std::string::npos;
}

struct PasswordInputCase {
  const char* name;
  QByteArray input;
  int exitCode;
  QString says;  // on standard error; empty for success
};

// Found by the test framework through argument-dependent lookup, so failures show the case by
// name.
void PrintTo(const PasswordInputCase& c, std::ostream* os) { *os << c.name; }

class SetManagerPasswordTest : public ::testing::TestWithParam<PasswordInputCase> {};

TEST_P(SetManagerPasswordTest, StoresAHashOrChangesNothing) {
  const PasswordInputCase& c = GetParam();
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  const std::string before = ConfigText(folder);
  const Finished run = SetPassword(folder, c.input);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
  // Every string contains the empty string, so this holds by itself for the success cases.
  EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
  if (c.exitCode == 0) {
    EXPECT_TRUE(HoldsHash(folder));
    EXPECT_EQ(folder.ReadUsers(),
              (std::vector<std::pair<std::string, std::string>>{{"demo1", "Alice"}}))
        << "the users stay as they were";
  } else {
    EXPECT_EQ(ConfigText(folder), before);
  }
}

// The first line alone decides: "\nsecond\n" is refused although a usable line follows. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Doriradu, SetManagerPasswordTest,
    ::testing::Values(PasswordInputCase{"OneLine", "open sesame\nignored\n", 0, ""},
                      PasswordInputCase{"WithoutLineEnd", "open sesame", 0, ""},
                      PasswordInputCase{"EmptyLine", "\nsecond\n", 2, "no password"},
                      PasswordInputCase{"NothingAtAll", "", 2, "no password"},
                      // U+4E2D in UTF-8: no Windows-1252 byte holds it.
                      PasswordInputCase{"OutsideWindows1252", "pass\xE4\xB8\xAD\n", 2,
                                        "Windows-1252"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetManagerPasswordWhileRunning, IsRefusedAndLeavesConfigAlone) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady()) << server.standardError().toStdString();
  const Finished run = SetPassword(folder, "open sesame\n");
  // Exit code 1 here, against 2 for unusable input, tells the two refusals apart.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("stop it first")) << run.errors.toStdString();
  EXPECT_FALSE(HoldsHash(folder));
  EXPECT_TRUE(server.running());
}

TEST(ManagerAddress, TheManagerPortListensOnTheGivenAddress) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  // Has to come before the server starts, since the command is refused while one runs.
  ASSERT_EQ(SetPassword(folder, "open sesame\n").exitCode, 0);
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady({"--manager-address", "127.0.0.1"}))
      << server.standardError().toStdString();
  RawClient manager;
  ASSERT_TRUE(manager.Connect(folder.managerPort()));
  // Acceptance shows that the stored hash matches the typed line without its line end.
  manager.Send(wire::BuildPassword("open sesame", build::kLoginPhrase, "ADMINPC"));
  const auto answer = manager.NextRecord();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->command(), "accepted");
}

TEST(ManagerAddress, ThatIsNoIpAddressIsRefusedAtStart) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  QProcess process;
  // Started directly rather than through DoriraduProcess, because this run should end by itself
  // and never become ready.
  process.start(TOVALO2_DORIRADU_BINARY,
                {"--headless", "--data-dir", folder.path(), "--manager-address", "not-an-address"});
  ASSERT_TRUE(process.waitForFinished(DoriraduProcess::kWaitMs));
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(process.readAllStandardError().contains("not-an-address"));
}

}  // namespace
}  // namespace tovalo::doriradu::testing
