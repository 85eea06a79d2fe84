// The real tovalo2 against the real tovalo2-doriradu: two clients log in, get the user list
// and a message; the program's own switches and its reviver.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>

#include "ClientProcess.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "FreePort.h"
#include "RawClient.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Record.h"

namespace tovalo::client::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;
using doriradu::testing::RawClient;

TEST(ClientEndToEndTest, TwoClientsLogInSeeEachOtherAndGetAMessage) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}, {"demo3", "Carol"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady()) << server.standardError().toStdString();

  ClientProcess alice("127.0.0.1", folder.clientPort(), "demo1");
  alice.Start();
  ASSERT_TRUE(alice.WaitForLine("record accepted")) << alice.output().toStdString();
  ASSERT_TRUE(server.WaitForLine("Accepted demo1 under the alias Alice"));
  ASSERT_TRUE(alice.WaitForLine("record userlist full=2")) << alice.output().toStdString();

  ClientProcess bob("127.0.0.1", folder.clientPort(), "demo2");
  bob.Start();
  ASSERT_TRUE(bob.WaitForLine("record userlist full=2")) << bob.output().toStdString();
  ASSERT_TRUE(server.WaitForLine("Accepted demo2 under the alias Bob"));

  // Carol, a raw peer, writes to both; each client answers with its receipt.
  RawClient carol;
  ASSERT_TRUE(carol.Connect(folder.clientPort()));
  ASSERT_TRUE(carol.NextRecord().has_value());  // identify
  carol.Send(wire::BuildIam("demo3", "pc3"));
  ASSERT_TRUE(carol.NextAnswer().has_value());  // accepted
  carol.Send(wire::BuildMessage("2026/12/16 10:00:00", "<b>hello</b>", {"Alice", "Bob"}));
  std::vector<std::string> receivedBy;
  while (receivedBy.size() < 2) {
    auto record = carol.NextRecord();
    ASSERT_TRUE(record.has_value()) << alice.output().toStdString() << bob.output().toStdString();
    if (record->isCommand("received")) receivedBy.push_back(record->fields[1]);
  }
  std::sort(receivedBy.begin(), receivedBy.end());
  EXPECT_EQ(receivedBy, (std::vector<std::string>{"Alice", "Bob"}));
  EXPECT_TRUE(alice.WaitForLine("inbox entry 1"));
  EXPECT_TRUE(bob.WaitForLine("inbox entry 1"));
}

// Two desktop sessions of one user on one computer (two stores, one workstation name): the
// second client takes the connection over once, and the first one stops trying to take it
// back. The first reconnection delay is cut to 100 ms, so 3 s here stand for many rounds
// of the 2 s the clients use by default.
TEST(ClientEndToEndTest, SameUserTwiceOnOneComputerTakesOverExactlyOnce) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady()) << server.standardError().toStdString();

  ClientProcess first("127.0.0.1", folder.clientPort(), "demo1");
  first.AddClientSetting("RetryDelay=100");
  first.Start();
  ASSERT_TRUE(first.WaitForLine("record accepted")) << first.output().toStdString();
  ClientProcess second("127.0.0.1", folder.clientPort(), "demo1");
  second.AddClientSetting("RetryDelay=100");
  second.Start();
  ASSERT_TRUE(second.WaitForLine("record accepted")) << second.output().toStdString();
  ASSERT_TRUE(server.WaitForLine("Removing old reference for Alice"));
  ASSERT_TRUE(first.WaitForLine("record replaced")) << first.output().toStdString();

  server.WaitForLine("no such line", 3000);  // the time the fight took 30 rounds
  int takeovers = 0;
  for (const QString& line : server.lines())
    if (line.contains("Removing old reference for Alice")) ++takeovers;
  EXPECT_EQ(takeovers, 1) << server.lines().join('\n').toStdString();
  EXPECT_EQ(first.CountLines("reconnect dialog open"), 1) << first.output().toStdString();
  EXPECT_EQ(first.CountLines("record accepted"), 1);
  EXPECT_EQ(second.CountLines("reconnect dialog open"), 0) << second.output().toStdString();
  EXPECT_TRUE(first.running());
}

// The signals that stop a process run the closing sequence: with "-inkeep" the inbox goes
// to the Doriradu before the connection closes, and the program ends normally.
TEST(ClientEndToEndTest, StopSignalsSaveTheMessagesBeforeTheConnectionCloses) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, doriradu::testing::FreePort()));
    ClientProcess client("127.0.0.1", listener.serverPort(), "demo1");
    client.Start({"-log", "-nosplash", "-inkeep"});
    ASSERT_TRUE(listener.waitForNewConnection(ClientProcess::kWaitMs))
        << client.output().toStdString();
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    const std::string records =
        wire::BuildIdentify() + wire::BuildAccepted("", "", false, "Alice") +
        wire::BuildForwardedMessage("Bob", "keep me", "2026/12/18 09:00:00");
    peer->write(records.data(), static_cast<qint64>(records.size()));
    peer->flush();
    ASSERT_TRUE(client.WaitForLine("inbox entry 1")) << client.output().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(client.pid()), number), 0);
    wire::RecordReader reader;
    std::vector<wire::Record> got;
    bool closed = false;
    for (int i = 0; i < 150 && !closed; ++i) {
      peer->waitForReadyRead(100);
      const QByteArray bytes = peer->readAll();
      for (wire::Record& r : reader.Feed(
               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        got.push_back(std::move(r));
      closed = peer->state() == QAbstractSocket::UnconnectedState && peer->bytesAvailable() == 0;
    }
    EXPECT_TRUE(closed);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().field(0), "savemessages");
    EXPECT_NE(got.back().field(2).find("keep me"), std::string_view::npos);
    ASSERT_TRUE(client.WaitForExit()) << client.output().toStdString();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(client.CountLines("exit"), 1) << "the closing sequence ran once";
  }
}

TEST(ClientEndToEndTest, SecondInstanceOfTheSameUserEndsSilently) {
  ClientProcess first("127.0.0.1", 1, "demo1");
  first.Start();
  ASSERT_TRUE(first.WaitForLine("reconnect dialog open")) << first.output().toStdString();
  QProcess second;
  second.setProcessEnvironment(first.environment());
  second.start(TOVALO2_CLIENT_BINARY, {"-log", "-nosplash", "--verbose"});
  ASSERT_TRUE(second.waitForFinished(15'000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  EXPECT_TRUE(first.running());
}

TEST(ClientEndToEndTest, HelpVersionAndNoDisplay) {
  QProcess p;
  QProcessEnvironment env;  // no display at all
  env.insert("PATH", qEnvironmentVariable("PATH"));
  p.setProcessEnvironment(env);
  p.start(TOVALO2_CLIENT_BINARY, {"--version"});
  ASSERT_TRUE(p.waitForFinished(10'000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("tovalo2 2.1.1"));
  p.start(TOVALO2_CLIENT_BINARY, {"--help"});
  ASSERT_TRUE(p.waitForFinished(10'000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().contains("-logshow"));
  p.start(TOVALO2_CLIENT_BINARY, {"-log"});
  ASSERT_TRUE(p.waitForFinished(10'000));
  EXPECT_NE(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardError().contains("no display"));
}

// A stand-in Doriradu that orders "reload": the client hands over to client-reviver, ends,
// and comes back once, under the same login name ("-log" kept).
TEST(ClientEndToEndTest, ReloadRestartsTheClientOnceWithItsSwitches) {
  QTcpServer server;
  // The client takes ports up to 32767 only.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, doriradu::testing::FreePort()));
  ClientProcess client("127.0.0.1", server.serverPort(), "reviveme");
  client.Start({"-log", "-NOSPLASH"});

  auto nextIam = [&server](QTcpSocket*& socket) -> std::optional<wire::Record> {
    if (!server.hasPendingConnections() && !server.waitForNewConnection(15'000))
      return std::nullopt;
    socket = server.nextPendingConnection();
    socket->write(wire::BuildIdentify().c_str());
    wire::RecordReader reader;
    for (int i = 0; i < 150; ++i) {
      if (!socket->waitForReadyRead(100)) continue;
      const QByteArray bytes = socket->readAll();
      auto records =
          reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      if (!records.empty()) return records.front();
    }
    return std::nullopt;
  };
  QTcpSocket* first = nullptr;
  auto iam = nextIam(first);
  ASSERT_TRUE(iam.has_value()) << client.output().toStdString() << first;
  EXPECT_EQ(iam->fields[1], "reviveme");
  first->write(wire::BuildRecord("reload").c_str());
  first->flush();
  ASSERT_TRUE(client.WaitForExit()) << client.output().toStdString();
  EXPECT_EQ(client.exitCode(), 0);

  QTcpSocket* second = nullptr;
  auto again = nextIam(second);
  ASSERT_TRUE(again.has_value()) << client.output().toStdString();
  EXPECT_EQ(again->fields[1], "reviveme");  // the switches came along
  // Sent away for good: it ends at once, and nothing starts it a third time.
  second->write(wire::BuildRejected().c_str());
  second->flush();
  second->waitForDisconnected(15'000);
  EXPECT_FALSE(server.waitForNewConnection(1500));
}

// An office's administrator seeds the Doriradu's fingerprint and the switch to TLS in the
// system-wide file; the real client logs in over TLS without a question (a question box
// would leave it waiting).
TEST(ClientEndToEndTest, TheSystemWideFingerprintLetsTheClientLogInOverTls) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady()) << server.standardError().toStdString();
  QProcess print;
  print.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", folder.path(), "--print-fingerprint"});
  ASSERT_TRUE(print.waitForFinished(ClientProcess::kWaitMs));
  const QByteArray fingerprint = print.readAllStandardOutput().trimmed();
  ASSERT_EQ(fingerprint.size(), 95) << fingerprint.constData();

  QTemporaryDir system;
  ASSERT_TRUE(QDir(system.path()).mkpath("Tovalo2"));
  QFile seeded(QDir(system.path()).filePath("Tovalo2/Tovalo2.conf"));
  ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
  seeded.write("[Server]\nTls=true\nServerTlsPort=" + QByteArray::number(folder.clientTlsPort()) +
               "\nFingerprint=" + fingerprint + "\n");
  seeded.close();
  struct Restore {
    QByteArray before = qgetenv("XDG_CONFIG_DIRS");
    ~Restore() { qputenv("XDG_CONFIG_DIRS", before); }
  } restore;
  qputenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit());

  // The user's own file names the Doriradu and a plain port where nobody listens: only the
  // seeded switch leads to the Doriradu.
  ClientProcess alice("127.0.0.1", 1, "demo1");
  alice.Start();
  ASSERT_TRUE(alice.WaitForLine("record accepted")) << alice.output().toStdString();
  ASSERT_TRUE(server.WaitForLine("Accepted demo1 under the alias Alice"));
  QFile own(QDir(alice.configHome()).filePath("Tovalo2/Tovalo2.conf"));
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_FALSE(own.readAll().contains("Fingerprint"));
}

}  // namespace
}  // namespace tovalo::client::testing
