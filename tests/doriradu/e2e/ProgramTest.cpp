// The program around the server: single instance per data folder, --init-users, signals,
// log rotation, a port that cannot be opened, and the command line itself.
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/wire/Record.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {
namespace {

using Users = std::vector<std::pair<std::string, std::string>>;

// Logs in and returns the answer's command word ("accepted", "rejected", or "" for none).
std::string TryLogin(quint16 port, const std::string& login) {
  // The connection closes when the function returns, so the user does not stay logged in through
  // this client.
  RawClient client;
  if (!client.Connect(port) || !client.NextRecord()) return "";
  // The workstation depends on the login alone. Tests that log the same user in twice would
  // otherwise risk a refusal for a second workstation, if the server has not yet noticed the first
  // close.
  client.Send(wire::BuildRecord("iam", login, "WS-" + login, ""));
  const auto answer = client.NextAnswer();
  return answer ? answer->command() : "";
}

// Polls a file-system condition that the server makes true after a signal, up to the limit.
template <typename Condition>
bool WaitUntil(Condition condition) {
  QDeadlineTimer deadline(DoriraduProcess::kWaitMs);
  // The condition is tested before the deadline, so one that already holds succeeds without any
  // sleep.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

struct Finished {
  int exitCode;
  QString output;
};

// For command lines that make the program end by itself. Both output channels are joined, so a
// case need not say on which of them its text appears.
Finished RunToEnd(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(TOVALO2_DORIRADU_BINARY), arguments);
  process.waitForFinished(DoriraduProcess::kWaitMs);
  return {process.exitCode(),
          QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

TEST(DoriraduProgram, SecondStartOnTheSameFolderEndsAndLeavesTheFirstRunning) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess first(folder.path());
  ASSERT_TRUE(first.StartAndWaitReady());
  ASSERT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
  // The event has to be out before the log is read, otherwise the copy taken next could lack it.
  ASSERT_TRUE(first.WaitForLine("Accepted demo1 under the alias Alice"));
  const auto logBefore = LogFileLines(folder.File("Doriradu.log"));

  DoriraduProcess second(folder.path());
  // Start is used without waiting for readiness, because this process is expected to end without
  // ever serving.
  second.Start();
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.lines().isEmpty());

  // The first one still serves, and its log was not restarted.
  EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
  const auto logAfter = LogFileLines(folder.File("Doriradu.log"));
  // Must come before the comparison: std::equal with three iterators reads as many lines from the
  // second list as the first one has.
  ASSERT_GE(logAfter.size(), logBefore.size());
  // The old content has to be an unchanged beginning of the new. A restarted log would differ or
  // be shorter, while the login just made may add lines at the end.
  EXPECT_TRUE(std::equal(logBefore.begin(), logBefore.end(), logAfter.begin()));
  EXPECT_TRUE(first.running());
}

// The service's program shares the folder's lock with the windowed one: whichever starts
// second ends.
TEST(DoriraduServiceProgram, ServesAndSharesTheDataFolderWithTheWindowedProgram) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  // The second argument selects the service's program. The one started below is the default,
  // windowed program.
  DoriraduProcess service(folder.path(), QStringLiteral(TOVALO2_DORIRADUD_BINARY));
  ASSERT_TRUE(service.StartAndWaitReady());
  EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");

  DoriraduProcess console(folder.path());
  console.Start();
  ASSERT_TRUE(console.WaitForExit());
  EXPECT_EQ(console.exitCode(), 0);
  EXPECT_TRUE(console.standardError().contains("already runs"));
  EXPECT_TRUE(service.running());
}

// Without --headless it still writes its events to standard output, answers the command
// line under its own name, and needs no windowing library.
TEST(DoriraduServiceProgram, IsHeadlessWithoutBeingToldAndLinksNoWindowing) {
  const QString program = QStringLiteral(TOVALO2_DORIRADUD_BINARY);
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  QProcess service;
  // Started through QProcess directly, so that the data folder is the sole argument and the
  // missing option is really missing.
  service.start(program, {"--data-dir", folder.path()});
  ASSERT_TRUE(service.waitForStarted(DoriraduProcess::kWaitMs));
  QDeadlineTimer deadline(DoriraduProcess::kWaitMs);
  QByteArray output;
  // Ends when the line is there, the time is up or the process has stopped. The output is
  // collected because a line may arrive in several pieces.
  while (!output.contains(" - Using: ") && !deadline.hasExpired() &&
         service.state() == QProcess::Running) {
    service.waitForReadyRead(100);
    output += service.readAllStandardOutput();
  }
  EXPECT_TRUE(output.contains(" - Using: ")) << output.toStdString();
  service.terminate();
  EXPECT_TRUE(service.waitForFinished(DoriraduProcess::kWaitMs));

  QProcess version;
  version.start(program, {"--version"});
  version.waitForFinished(DoriraduProcess::kWaitMs);
  EXPECT_EQ(version.readAllStandardOutput().trimmed(),
            "tovalo2-doriradud " + QByteArray(build::kVersion.data(), build::kVersion.size()));
  QProcess wrong;
  wrong.start(program, {"--frobnicate"});
  wrong.waitForFinished(DoriraduProcess::kWaitMs);
  EXPECT_EQ(wrong.exitCode(), 2);
  EXPECT_TRUE(wrong.readAllStandardError().startsWith("tovalo2-doriradud: "));

  // Lists the libraries a program names as direct dependencies. In readelf's output each stands in
  // square brackets on a "(NEEDED)" line, and the text from the bracket on is kept.
  const auto needed = [](const QString& file) {
    QProcess readelf;
    readelf.start("readelf", {"-d", "-W", file});
    readelf.waitForFinished(DoriraduProcess::kWaitMs);
    QStringList libraries;
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n'))
      if (line.contains("(NEEDED)")) libraries << QString::fromUtf8(line.mid(line.indexOf('[')));
    return libraries.join(' ');
  };
  const QString serviceNeeds = needed(program);
  // This check gives the next two their meaning: if readelf failed, the list would be empty and
  // the absence of windowing libraries would prove nothing.
  EXPECT_TRUE(serviceNeeds.contains("libQt6Core")) << serviceNeeds.toStdString();
  EXPECT_FALSE(serviceNeeds.contains("libQt6Gui")) << serviceNeeds.toStdString();
  EXPECT_FALSE(serviceNeeds.contains("libQt6Widgets")) << serviceNeeds.toStdString();
  EXPECT_TRUE(needed(QStringLiteral(TOVALO2_DORIRADU_BINARY)).contains("libQt6Widgets"));
}

// The first start fills an empty configuration. The second, on the same folder, finds users there
// and has to ignore its list.
TEST(DoriraduProgram, InitUsersAreAddedOnlyWhileConfigHasNoUser) {
  DataFolder folder;
  folder.WriteConfig({});
  {
    DoriraduProcess server(folder.path());
    // A login without "=" becomes its own alias, so "demo2" is stored as the pair demo2 and demo2.
    ASSERT_TRUE(server.StartAndWaitReady({"--init-users", "demo1=Alice,demo2"}));
    EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
    EXPECT_EQ(TryLogin(folder.clientPort(), "demo2"), "accepted");
    server.SendSignal(SIGTERM);
    // The first server must be gone before the folder is used again, since it holds the folder's
    // lock while it runs.
    ASSERT_TRUE(server.WaitForExit());
  }
  EXPECT_EQ(folder.ReadUsers(), (Users{{"demo1", "Alice"}, {"demo2", "demo2"}}));

  DoriraduProcess again(folder.path());
  ASSERT_TRUE(again.StartAndWaitReady({"--init-users", "late=Latecomer"}));
  EXPECT_EQ(TryLogin(folder.clientPort(), "late"), "rejected");
  EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
  again.SendSignal(SIGTERM);
  ASSERT_TRUE(again.WaitForExit());
  // Read after the stop, so an addition made as late as the shutdown would show too.
  EXPECT_EQ(folder.ReadUsers(), (Users{{"demo1", "Alice"}, {"demo2", "demo2"}}));
}

// The counterpart of the test above: an empty configuration alone must not bring in sample users.
TEST(DoriraduProgram, WithoutInitUsersAStartAddsNobody) {
  DataFolder folder;
  folder.WriteConfig({});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady());
  EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "rejected");
  EXPECT_TRUE(folder.ReadUsers().empty());
}

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, StopsInOrderWithExitCodeZero) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady());
  RawClient client;
  ASSERT_TRUE(client.Connect(folder.clientPort()));
  // Having read a record, the client is known to the server, not merely waiting in the listen
  // queue. The close checked below is then that of a served connection.
  ASSERT_TRUE(client.NextRecord());

  ASSERT_TRUE(server.SendSignal(GetParam()));
  ASSERT_TRUE(server.WaitForExit());
  EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server.exitCode(), 0);
  EXPECT_TRUE(client.WaitForClose());
  // The stop must leave the configuration readable and the users as they were.
  EXPECT_EQ(folder.ReadUsers(), (Users{{"demo1", "Alice"}}));
}

INSTANTIATE_TEST_SUITE_P(Doriradu, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// Log rotation: the file is moved away, SIGHUP makes the server open a new one under the
// old name, and the next event lands there.
TEST(DoriraduProgram, HangupReopensTheLogFileUnderItsName) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady());
  const QString log = folder.File("Doriradu.log");
  const QString rotated = folder.File("Doriradu.log.1");
  // Renaming does not affect a file that is already open: until the signal, the server goes on
  // writing to the moved one.
  ASSERT_TRUE(QFile::rename(log, rotated));

  ASSERT_TRUE(server.SendSignal(SIGHUP));
  // The signal is handled some time after it is sent. A login made before the new file exists
  // could still be logged in the old one.
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(log); }));
  ASSERT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
  ASSERT_TRUE(server.WaitForLine("Accepted demo1 under the alias Alice"));

  const auto fresh = LogFileLines(log);
  const auto old = LogFileLines(rotated);
  const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  };
  EXPECT_TRUE(has(fresh, "Accepted demo1 under the alias Alice"));
  // Together with the check before it, this shows that the event went to the new file and was not
  // written to both.
  EXPECT_FALSE(has(old, "Accepted demo1 under the alias Alice"));
  EXPECT_TRUE(has(old, "Using: "));
  EXPECT_TRUE(server.running());
}

TEST(DoriraduProgram, ClientPortInUseIsLoggedAndTheServerRunsOn) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  QTcpServer squatter;
  // The port is taken before the server starts, so the server's own attempt to listen on it has to
  // fail.
  ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), folder.clientPort()));

  DoriraduProcess server(folder.path());
  server.Start();
  const QString port = QString::number(folder.clientPort());
  ASSERT_TRUE(server.WaitForLine("port " + port));
  const auto line = server.FindLine("port " + port);
  EXPECT_TRUE(line->contains("10048")) << line->toStdString();

  // Still alive: it answers a stop signal in order.
  ASSERT_TRUE(server.SendSignal(SIGTERM));
  ASSERT_TRUE(server.WaitForExit());
  EXPECT_EQ(server.exitCode(), 0);
}

// Out of descriptors, the server stops accepting, says so once, and takes connections
// again as soon as some close.
TEST(DoriraduProgram, RunsOnWhenOutOfFileDescriptors) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  // Must be set before the start. With 32 descriptors for everything the process opens, the 40
  // clients below cannot all be accepted.
  server.SetOpenFileLimit(32);
  ASSERT_TRUE(server.StartAndWaitReady());
  {
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 40; ++i) {
      crowd.push_back(std::make_unique<RawClient>());
      // Connecting succeeds even when the server no longer accepts, because the system completes
      // the connection and keeps it in the listen queue.
      ASSERT_TRUE(crowd.back()->Connect(folder.clientPort()));
    }
    ASSERT_TRUE(server.WaitForLine("stops accepting connections"));
  }
  // The crowd's sockets closed at the end of the block, so descriptors are free again and a new
  // client can be served.
  EXPECT_EQ(TryLogin(folder.clientPort(), "demo1"), "accepted");
  const auto shortage = std::count_if(
      server.lines().begin(), server.lines().end(),
      [](const QString& line) { return line.contains("stops accepting connections"); });
  // Several connections were left waiting, yet the shortage may be reported a single time and must
  // not fill the log.
  EXPECT_EQ(shortage, 1);
  EXPECT_TRUE(server.running());
}

struct CommandLineCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  QString says;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// The text need only occur somewhere in the output, so the rest of the wording can change without
// breaking a case.
TEST_P(CommandLineTest, AnswersAndEnds) {
  const CommandLineCase& c = GetParam();
  const Finished run = RunToEnd(c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_TRUE(run.output.contains(c.says)) << run.output.toStdString();
}

// Requests for information end with 0, and arguments the program cannot use end with 2. A login
// becomes the name of a bracketed section in the configuration, so "a[b" is turned down, as is the
// empty login in "=Alias".
INSTANTIATE_TEST_SUITE_P(
    Doriradu, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "--init-users"},
        CommandLineCase{"Version",
                        {"--version"},
                        0,
                        QString::fromUtf8(build::kVersion.data(), build::kVersion.size())},
        CommandLineCase{"UnknownOption", {"--frobnicate"}, 2, "frobnicate"},
        CommandLineCase{"InitUserWithoutLogin", {"--init-users", "=Alias"}, 2, "login"},
        CommandLineCase{"InitUserNameWithBracket", {"--init-users", "a[b"}, 2, "a[b"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovalo::doriradu::testing
