// The socket adapter on real sockets on 127.0.0.1, with the real core behind it.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "client/core/ClientCore.h"
#include "client/net/SocketHost.h"
#include "common/platform/Tone.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client {
namespace {

// Runs the event loop until the condition holds (or the time is up).
bool Until(const std::function<bool()>& condition, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so something that came true in the last pass
  // still counts. processEvents returns once nothing is pending, 20 ms being the cap for a busy
  // pass, so this polls rather than sleeps.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class Events : public ClientEvents {
 public:
  void OnReconnectDialog(bool open) override { dialog.push_back(open); }
  void OnExit() override { ++exits; }
  std::vector<bool> dialog;
  int exits = 0;
};

// What a loopback peer read from the client until the connection ended.
struct PeerRead {
  std::vector<wire::Record> records;
  bool ended = false;
};

PeerRead ReadUntilClosed(QTcpSocket& peer, int ms = 5000) {
  PeerRead out;
  wire::RecordReader reader;
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Both ends live in this thread: the event loop lets the client write, and the wait lets the
    // peer take in what came. The reader is kept across passes, so a record split over two reads
    // is still joined.
    peer.waitForReadyRead(10);
    const QByteArray bytes = peer.readAll();
    for (wire::Record& r :
         reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
      out.records.push_back(std::move(r));
    // A closed peer may still hold unread bytes, so the end counts only once the buffer is empty
    // too; the last record could be lost otherwise.
    if (peer.state() == QAbstractSocket::UnconnectedState && peer.bytesAvailable() == 0) {
      out.ended = true;
      break;
    }
  }
  return out;
}

class SocketHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free one, so the config can take the number only after
    // listen().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Any port of the machine works for the adapter; the core only carries the number.
    config.serverName = "127.0.0.1";
    config.serverPort = server.serverPort();
    config.loginName = "alice";
    config.workstationName = "PC1";
    core = std::make_unique<ClientCore>(host, config);
    core->setEvents(&events);
    host.setCore(core.get());
  }
  void TearDown() override {
    host.setCore(nullptr);
    core.reset();
  }
  // The socket is a child of the server, which deletes it at the latest when the fixture goes.
  // Null means that nobody connected in time.
  QTcpSocket* Accept() {
    if (!Until([this] { return server.hasPendingConnections(); })) return nullptr;
    return server.nextPendingConnection();
  }

  // Logged in with an inbox entry from Bob, whose receipt has gone out.
  QTcpSocket* LogInWithOneMessage() {
    core->Start();
    QTcpSocket* peer = Accept();
    if (peer == nullptr || !Until([this] { return core->state().connected; })) return nullptr;
    const std::string records = wire::BuildIdentify() +
                                wire::BuildAccepted("", "", false, "Alice") +
                                wire::BuildForwardedMessage("Bob", "keep me", "2026/12/18 09:00:00");
    peer->write(records.data(), static_cast<qint64>(records.size()));
    peer->flush();
    QByteArray got;
    if (!Until([&] {
          peer->waitForReadyRead(10);
          got += peer->readAll();
          // The receipt for Bob's message is the sign that the client has worked through the
          // records sent in one write, so the inbox is filled on return.
          return got.contains("received");
        }))
      return nullptr;
    return peer;
  }

  QTcpServer server;
  platform::RecordingTone tone;
  SocketHost host{tone};
  ClientConfig config;
  Events events;
  std::unique_ptr<ClientCore> core;
};

TEST(SocketStateTest, NumbersOfTheWarningText) {
  EXPECT_EQ(SocketStateOf(QAbstractSocket::UnconnectedState, false), SocketState::Closed);
  EXPECT_EQ(SocketStateOf(QAbstractSocket::UnconnectedState, true), SocketState::Error);
  EXPECT_EQ(SocketStateOf(QAbstractSocket::HostLookupState, false), SocketState::ResolvingHost);
  EXPECT_EQ(SocketStateOf(QAbstractSocket::ConnectingState, false), SocketState::Connecting);
  EXPECT_EQ(SocketStateOf(QAbstractSocket::ConnectedState, false), SocketState::Connected);
  EXPECT_EQ(SocketStateOf(QAbstractSocket::ClosingState, false), SocketState::PeerClosing);
  EXPECT_EQ(static_cast<int>(SocketState::Error), 9);
}

TEST_F(SocketHostTest, ConnectIdentifyAndRecordsAcrossReads) {
  core->Start();
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(Until([this] { return core->state().connected; }));
  const std::string identify = wire::BuildIdentify();
  // Three bytes, then the rest: the client has to keep the fragment from its first read and
  // complete the record with the next. The processEvents between them gives it the chance to read
  // the fragment on its own.
  peer->write(identify.data(), 3);
  peer->flush();
  QCoreApplication::processEvents();
  peer->write(identify.data() + 3, static_cast<qint64>(identify.size() - 3));
  QByteArray got;
  ASSERT_TRUE(Until([&] {
    if (peer->bytesAvailable() || peer->waitForReadyRead(10)) got += peer->readAll();
    return got.endsWith('\x9c');
  }));
  EXPECT_EQ(got.toStdString(), wire::BuildIam("alice", "PC1"));
  EXPECT_EQ(host.State(), SocketState::Connected);
}

TEST_F(SocketHostTest, PeerCloseOpensTheDialogOwnCloseDoesNot) {
  core->Start();
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(Until([this] { return core->state().connected; }));
  core->ConnectNow();  // our own close, then a new try
  QTcpSocket* second = Accept();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(Until([this] { return core->state().connected; }));
  EXPECT_TRUE(events.dialog.empty());
  second->close();
  ASSERT_TRUE(Until([this] { return !events.dialog.empty(); }));
  EXPECT_EQ(events.dialog, std::vector<bool>{true});
  EXPECT_FALSE(core->state().connected);
}

TEST_F(SocketHostTest, RefusedOpensTheDialogAndSendWarnsWithErrorState) {
  // Read before close(), since a server that no longer listens reports port 0. Nothing listens
  // there afterwards, so the connection is refused.
  const quint16 port = server.serverPort();
  server.close();
  core->SetServer("127.0.0.1", port);
  core->Start();
  ASSERT_TRUE(Until([this] { return !events.dialog.empty(); }));
  EXPECT_EQ(host.State(), SocketState::Error);
  EXPECT_FALSE(core->SendRecord("stillhere"));
}

// Exit from the tray, "reload" and "rejected" all end the client through its closing
// sequence: the "savemessages" it writes last must reach the Doriradu before the close.
TEST_F(SocketHostTest, ClosingSaveArrivesBeforeTheConnectionEnds) {
  struct Trigger {
    const char* name;
    std::function<void(ClientCore&, QTcpSocket&)> run;
  };
  const Trigger triggers[] = {
      {"tray exit", [](ClientCore& c, QTcpSocket&) { c.ExitClient(); }},
      {"reload",
       [](ClientCore&, QTcpSocket& p) { p.write(wire::BuildRecord("reload").c_str()); }},
      {"rejected", [](ClientCore&, QTcpSocket& p) { p.write(wire::BuildRejected().c_str()); }},
  };
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    // Each trigger ends its client, so each pass drops the core and builds a new one on the same
    // host; the first pass replaces the one from SetUp. events is reset so that the exit count
    // starts from 0, and inKeep is set before the core is built because the core gets its config
    // there.
    TearDown();
    events = Events{};
    config.switches.inKeep = true;
    core = std::make_unique<ClientCore>(host, config);
    core->setEvents(&events);
    host.setCore(core.get());
    QTcpSocket* peer = LogInWithOneMessage();
    ASSERT_NE(peer, nullptr);
    trigger.run(*core, *peer);
    peer->flush();
    const PeerRead read = ReadUntilClosed(*peer);
    EXPECT_TRUE(read.ended);
    ASSERT_FALSE(read.records.empty());
    const wire::Record& last = read.records.back();
    EXPECT_EQ(last.field(0), "savemessages");
    EXPECT_NE(last.field(2).find("keep me"), std::string_view::npos) << "-inkeep: the inbox too";
    EXPECT_EQ(events.exits, 1);
    bool closed = false;
    // Registered after the peer has already seen the end, so the callback must also come when the
    // close is already done.
    host.WhenClosed([&] { closed = true; });
    EXPECT_TRUE(Until([&] { return closed; }));
    delete peer;
  }
}

// A Doriradu that takes nothing more: the close gives up after its bound.
TEST(SocketHostCloseTest, APeerThatTakesNothingIsCutOffAfterTheBound) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  platform::RecordingTone tone;
  // The 300 is the bound in milliseconds on how long the close may wait for unsent data.
  SocketHost host(tone, nullptr, 300);
  host.Connect("127.0.0.1", server.serverPort());
  ASSERT_TRUE(Until([&] { return server.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  // With a one-byte read buffer the peer stops draining its socket, so the system's buffers fill
  // up and most of the 64 MiB below (64 << 20 = 67,108,864 bytes) stays queued at the host.
  peer->setReadBufferSize(1);
  ASSERT_TRUE(Until([&] { return host.State() == SocketState::Connected; }));
  const std::string lots(64u << 20, 'x');  // far more than the socket buffers hold
  host.Send(lots);
  QElapsedTimer waited;
  waited.start();
  host.Close();
  bool closed = false;
  host.WhenClosed([&] { closed = true; });
  ASSERT_TRUE(Until([&] { return closed; }, 5000));
  // Checking for 50 ms less than the bound leaves room for coarse timers, while still proving that
  // the close waited instead of cutting off at once.
  EXPECT_GE(waited.elapsed(), 250);
  EXPECT_EQ(host.State(), SocketState::Closed);
}

TEST_F(SocketHostTest, TimersRunAndCancel) {
  int ran = 0;
  host.Schedule(std::chrono::milliseconds(5), [&] { ++ran; });
  // Adding 100 tells the two apart: a cancelled timer that still fired would leave 100 or 101
  // instead of 1. Both have the same delay, so it would be due by the time the first has run.
  const TimerHandle cancelled = host.Schedule(std::chrono::milliseconds(5), [&] { ran += 100; });
  host.Cancel(cancelled);
  ASSERT_TRUE(Until([&] { return ran > 0; }));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(ran, 1);
  const std::int64_t t0 = host.MonotonicMs();
  EXPECT_GE(t0, 0);
}

}  // namespace
}  // namespace tovalo::client

int main(int argc, char** argv) {
  // The per-user settings store in a folder of this run (Qt takes it once, at its first use).
  QTemporaryDir configHome;
  // Must come before the application object and the first use of settings. configHome is declared
  // before app, so the folder outlives it.
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
