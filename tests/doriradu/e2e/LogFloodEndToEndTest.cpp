// A flood of refused logins from one source address with the real program: Doriradu.log
// grows by the twenty lines a second that source may cause, the rest is counted in a
// summary, and a user at another source address has every line of his login and message.
#include <QFileInfo>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::doriradu::testing {
namespace {

// At least this many refused logins, and on until the users are done, up to the most.
constexpr int kFloodLogins = 3000;
constexpr int kMostFloodLogins = 20000;
constexpr int kLinesPerRefusal = 2;  // "Validating ..." and "Rejected ..."
constexpr int kLinesPerSecond = 20;
// Far longer than any line of Doriradu.log this test causes.
constexpr qint64 kLongestLineBytes = 160;

// One refused login from 127.0.0.1, as bare as it gets: connect, an "iam" of an unknown
// name, read until the Doriradu closes. False when any step failed or timed out.
bool RefusedLogin(quint16 port, const std::string& iam) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
            ::send(fd, iam.data(), iam.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(iam.size());
  char buffer[4096];
  ssize_t got = -1;
  while (ok && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
  }
  ::close(fd);
  return ok && got == 0;
}

std::unique_ptr<RawClient> LogInFromSecondSource(quint16 port, std::string_view login) {
  auto client = std::make_unique<RawClient>();
  if (!client->ConnectFrom(QHostAddress(QStringLiteral("127.0.0.2")), port)) return nullptr;
  client->NextRecord();  // "identify"
  client->Send(wire::BuildIam(login, "WS-2"));
  const auto answer = client->NextAnswer();
  if (!answer || !answer->isCommand("accepted")) return nullptr;
  return client;
}

std::optional<wire::Record> NextOf(RawClient& client, std::string_view command) {
  for (;;) {
    auto record = client.NextRecord();
    if (!record || record->isCommand(command)) return record;
  }
}

bool Holds(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(LogFloodEndToEnd, RefusedLoginsFromOneSourceKeepTheLogSmallWhileAnotherLogsInAndSends) {
  DataFolder folder;
  folder.WriteConfig({{"alice", "Alice"}, {"bob", "Bobby"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady());
  const QString logPath = folder.File("Doriradu.log");
  const std::size_t linesBefore = LogFileLines(logPath).size();
  const qint64 bytesBefore = QFileInfo(logPath).size();

  std::atomic<int> refused{0}, failed{0};
  std::atomic<bool> usersDone{false};
  const auto floodStart = std::chrono::steady_clock::now();
  std::thread flood([&] {
    const std::string iam = wire::BuildIam("mallory", "WS-1");
    for (int i = 0; i < kMostFloodLogins && (i < kFloodLogins || !usersDone); ++i)
      (RefusedLogin(folder.clientPort(), iam) ? refused : failed)++;
  });
  // The users log in and talk while the flood runs.
  while (refused + failed < 200) std::this_thread::yield();
  auto alice = LogInFromSecondSource(folder.clientPort(), "alice");
  auto bob = LogInFromSecondSource(folder.clientPort(), "bob");
  std::optional<wire::Record> message;
  if (alice && bob) {
    alice->Send(wire::BuildMessage("2024/03/05 10:00:00", "Still there?", {"Bobby"}));
    message = NextOf(*bob, "message");
  }
  const int floodAtMessage = refused + failed;
  usersDone = true;
  flood.join();
  ASSERT_TRUE(alice && bob) << "both logged in from 127.0.0.2";
  const double floodSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->field(2), "Still there?");
  const int floodLogins = refused + failed;
  EXPECT_GE(refused, kFloodLogins);
  // A connection of the flood may fail on its own when the machine is loaded (the kernel's
  // queues, ports in TIME_WAIT); it then caused no line, or not all of them.
  EXPECT_LE(failed * 100, floodLogins) << "hardly any";
  EXPECT_LT(floodAtMessage, floodLogins) << "the flood went on during the users' exchange";

  // An orderly stop sums up what its minute has not reached yet.
  alice.reset();
  bob.reset();
  ASSERT_TRUE(server.SendSignal(SIGTERM));
  ASSERT_TRUE(server.WaitForExit());
  const std::vector<std::string> all = LogFileLines(logPath);
  const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                       all.end());
  const std::regex summary(R"((\d+) more lines from 127\.0\.0\.1 were not logged)");
  long floodLines = 0, summarised = 0, summaries = 0;
  qint64 otherBytes = 0;
  int otherLines = 0;
  for (const std::string& line : lines) {
    std::smatch match;
    if (line.find("mallory") != std::string::npos) {
      ++floodLines;
    } else if (std::regex_search(line, match, summary)) {
      ++summaries;
      summarised += std::stol(match[1]);
    } else {
      ++otherLines;
      otherBytes += static_cast<qint64>(line.size()) + 2;
    }
  }
  const long allowed = kLinesPerSecond * (static_cast<long>(std::ceil(floodSeconds)) + 1);
  EXPECT_LE(floodLines, allowed) << floodSeconds << " s of flood";
  EXPECT_GE(summaries, 1);
  EXPECT_GE(floodLines + summarised, refused * kLinesPerRefusal) << "every line counted";
  EXPECT_LE(floodLines + summarised, floodLogins * kLinesPerRefusal);
  EXPECT_LE(otherLines, 40) << "the users' lines and the stop's, nothing per flood connection";
  const qint64 grown = QFileInfo(logPath).size() - bytesBefore;
  EXPECT_LE(grown, (allowed + summaries) * kLongestLineBytes + otherBytes)
      << grown << " bytes in " << floodSeconds << " s";

  for (const char* text :
       {"Validating alice's connection request", "Accepted alice under the alias Alice",
        "Notifying users of Alice's connection", "Validating bob's connection request",
        "Accepted bob under the alias Bobby", "Notifying users of Bobby's connection",
        "Forwarding message from Alice to Bobby"})
    EXPECT_TRUE(Holds(lines, text)) << text;
}

}  // namespace
}  // namespace tovalo::doriradu::testing
