// The socket adapter on real sockets on 127.0.0.1, with the real core behind it.
#include <QCoreApplication>
#include <QDeadlineTimer>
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
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class Events : public ClientEvents {
 public:
  void OnReconnectDialog(bool open) override { dialog.push_back(open); }
  std::vector<bool> dialog;
};

class SocketHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  QTcpSocket* Accept() {
    if (!Until([this] { return server.hasPendingConnections(); })) return nullptr;
    return server.nextPendingConnection();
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
  const quint16 port = server.serverPort();
  server.close();
  core->SetServer("127.0.0.1", port);
  core->Start();
  ASSERT_TRUE(Until([this] { return !events.dialog.empty(); }));
  EXPECT_EQ(host.State(), SocketState::Error);
  EXPECT_FALSE(core->SendRecord("stillhere"));
}

TEST_F(SocketHostTest, TimersRunAndCancel) {
  int ran = 0;
  host.Schedule(std::chrono::milliseconds(5), [&] { ++ran; });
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
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
