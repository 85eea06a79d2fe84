// The epoll adapter on real sockets on 127.0.0.1, with a recording stand-in for the core.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FreePort.h"
#include "doriradu/net/EpollHost.h"

namespace tovalo::doriradu {
namespace {

using testing::FreePort;

// What the core would have been told, and what it answers.
struct RecordingCore {
  ConnectionId nextId{7, 1};
  std::string greeting = "hello";  // sent from inside connected, as "identify" is
  std::vector<std::string> peers;
  std::string received;
  std::function<void(ConnectionId, std::string_view)> onBytes;  // the core's answer, if any
  std::vector<ConnectionId> closed;
  int bytesWritten = 0;
};

class EpollHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.SetEvents(ListenerKind::Client,
                    {[this](std::string address, std::string hostName) {
                       core_.peers.push_back(address + "|" + hostName);
                       const ConnectionId id = core_.nextId;
                       if (id.valid()) host_.Send(id, core_.greeting);
                       return id;
                     },
                     [this](ConnectionId id, std::string_view bytes) {
                       core_.received += bytes;
                       if (core_.onBytes) core_.onBytes(id, bytes);
                     },
                     [this](ConnectionId) { ++core_.bytesWritten; },
                     [this](ConnectionId id) { core_.closed.push_back(id); }});
    std::string reason;
    ASSERT_TRUE(host_.Listen(ListenerKind::Client, port_, reason)) << reason;
  }

  template <typename Condition>
  static bool WaitFor(Condition condition) {
    QDeadlineTimer deadline(10'000);
    while (!condition()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }

  bool Connect(QTcpSocket& client, quint16 port) {
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; });
  }

  bool Receive(QTcpSocket& client, QByteArray& into, qsizetype size) {
    return WaitFor([&] {
      into += client.readAll();
      return into.size() >= size;
    });
  }

  static bool Closed(QTcpSocket& client) {
    return WaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; });
  }

  // Connects and waits for the server to close the connection again.
  bool ConnectedThenClosed(quint16 port) {
    QTcpSocket client;
    bool connected = false;
    QObject::connect(&client, &QTcpSocket::connected, [&] { connected = true; });
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return WaitFor([&] { return connected; }) && Closed(client);
  }

  // The TCP_NODELAY option of the server's end of the connection from localPort, found
  // among this process's descriptors; nullopt when there is no such socket.
  std::optional<int> ServerSideNoDelay(quint16 localPort) const {
    for (int fd = 0; fd < 1024; ++fd) {
      sockaddr_storage own{}, peer{};
      socklen_t ownSize = sizeof own, peerSize = sizeof peer;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
          ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        continue;
      if (PortOf(own) != port_ || PortOf(peer) != localPort) continue;
      int noDelay = 0;
      socklen_t size = sizeof noDelay;
      if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) != 0) return std::nullopt;
      return noDelay;
    }
    return std::nullopt;
  }

  static quint16 PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
      return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
      return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
  }

  quint16 port_ = FreePort();
  RecordingCore core_;
  EpollHost host_;
};

TEST_F(EpollHostTest, GreetsCarriesBytesBothWaysAndShowsThePlainAddress) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));
  EXPECT_EQ(got, "hello");  // sent before connected returned the id
  EXPECT_EQ(core_.peers, (std::vector<std::string>{"127.0.0.1|127.0.0.1"}));

  client.write("abc");
  client.write(QByteArray(200'000, 'x'));  // more than one read of the adapter
  ASSERT_TRUE(WaitFor([&] { return core_.received.size() == 200'003; }));
  EXPECT_EQ(core_.received.substr(0, 4), "abcx");

  EXPECT_TRUE(host_.Send(core_.nextId, "more"));
  got.clear();
  ASSERT_TRUE(Receive(client, got, 4));
  EXPECT_EQ(got, "more");
  EXPECT_TRUE(core_.closed.empty());
}

// Small records (a "stillhere", a receipt) must not wait for the peer's acknowledgement.
TEST_F(EpollHostTest, AcceptedConnectionsSendWithoutDelay) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));  // the adapter has adopted the socket by now
  EXPECT_EQ(ServerSideNoDelay(client.localPort()), std::optional<int>(1));
}

TEST_F(EpollHostTest, PeerCloseIsReportedOnceAndEndsSending) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  client.write("last words");
  client.flush();
  client.disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return !core_.closed.empty(); }));
  EXPECT_EQ(core_.received, "last words");  // what came before the close is handled first
  EXPECT_EQ(core_.closed, (std::vector<ConnectionId>{core_.nextId}));
  EXPECT_FALSE(host_.Send(core_.nextId, "too late"));
  EXPECT_EQ(host_.connectionCount(), 0u);
}

// The core's own close: the peer still gets every byte queued before it, and the core
// hears no close event.
TEST_F(EpollHostTest, CoreCloseDeliversWhatWasQueuedAndReportsNothing) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  const std::string bulk(16 << 20, 'b');  // more than the kernel takes at once
  ASSERT_TRUE(host_.Send(core_.nextId, bulk));
  EXPECT_GT(host_.PendingBytes(core_.nextId), 0u);
  host_.Close(core_.nextId);
  EXPECT_EQ(host_.PendingBytes(core_.nextId), 0u);  // no longer known

  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5 + static_cast<qsizetype>(bulk.size())));
  EXPECT_TRUE(Closed(client));
  EXPECT_EQ(got.size(), 5 + static_cast<qsizetype>(bulk.size()));
  EXPECT_TRUE(core_.closed.empty());
}

// Flow control: what is sent waits in PendingBytes until the socket has taken it, and the
// core hears each time some went out, never from inside its own Send.
TEST_F(EpollHostTest, DrainingPendingBytesTellsTheCore) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));
  EXPECT_EQ(host_.PendingBytes(core_.nextId), 0u);
  const int afterGreeting = core_.bytesWritten;
  EXPECT_GT(afterGreeting, 0);

  const std::string bulk(16 << 20, 'b');  // more than the kernel takes at once
  ASSERT_TRUE(host_.Send(core_.nextId, bulk));
  EXPECT_GT(host_.PendingBytes(core_.nextId), 0u);
  EXPECT_EQ(core_.bytesWritten, afterGreeting);

  ASSERT_TRUE(Receive(client, got, 5 + static_cast<qsizetype>(bulk.size())));
  ASSERT_TRUE(WaitFor([&] { return host_.PendingBytes(core_.nextId) == 0; }));
  EXPECT_GT(core_.bytesWritten, afterGreeting + 1);  // drained over several writes
}

// What the core sends while it handles an event is gathered and written at the end of the
// pass: every connection gets its records, in order.
TEST_F(EpollHostTest, SendsFromInsideAnEventReachEachConnectionInOrder) {
  QTcpSocket first, second;
  ASSERT_TRUE(Connect(first, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(first, got, 5));
  const ConnectionId firstId = core_.nextId;
  core_.nextId = ConnectionId{8, 2};
  ASSERT_TRUE(Connect(second, port_));
  QByteArray gotSecond;
  ASSERT_TRUE(Receive(second, gotSecond, 5));

  // Each record the first client sends makes the core answer both clients.
  core_.onBytes = [&](ConnectionId from, std::string_view bytes) {
    host_.Send(from, std::string("1:") + std::string(bytes));
    host_.Send(from, ";");
    host_.Send(core_.nextId, std::string("2:") + std::string(bytes));
  };
  first.write("abc");
  got.clear();
  gotSecond.clear();
  ASSERT_TRUE(Receive(first, got, 6));
  ASSERT_TRUE(Receive(second, gotSecond, 5));
  EXPECT_EQ(got, "1:abc;");
  EXPECT_EQ(gotSecond, "2:abc");
  EXPECT_EQ(host_.PendingBytes(firstId), 0u);
}

// Small records wait for the end of the pass, to be written together; a large one (a user
// list) goes out at once, with what waited before it, in order.
TEST_F(EpollHostTest, LargeRecordsGoOutAtOnceSmallOnesAtTheEndOfThePass) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));

  // The test's own thread sends, and only the client's socket is waited on: the adapter
  // gets no pass meanwhile.
  ASSERT_TRUE(host_.Send(core_.nextId, "small"));
  EXPECT_FALSE(client.waitForReadyRead(200));
  const std::string list(64 * 1024, 'L');
  ASSERT_TRUE(host_.Send(core_.nextId, list));
  got.clear();
  while (got.size() < static_cast<qsizetype>(5 + list.size()) && client.waitForReadyRead(5000))
    got += client.readAll();
  EXPECT_EQ(got.toStdString(), "small" + list);
  EXPECT_EQ(host_.PendingBytes(core_.nextId), 0u);
}

// A stale or unknown id is refused everywhere; a later connection on the same channel
// number with another generation is not reachable through the old id.
TEST_F(EpollHostTest, StaleIdsReachNothing) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));
  const ConnectionId stale{core_.nextId.channel, core_.nextId.generation + 1};
  EXPECT_FALSE(host_.Send(stale, "x"));
  EXPECT_EQ(host_.PendingBytes(stale), 0u);
  host_.Close(stale);  // ignored
  EXPECT_FALSE(host_.Send(ConnectionId{}, "x"));
  EXPECT_TRUE(host_.Send(core_.nextId, "still here"));
  got.clear();
  ASSERT_TRUE(Receive(client, got, 10));
  EXPECT_EQ(got, "still here");
}

TEST_F(EpollHostTest, ConnectionTheCoreRefusesIsClosed) {
  core_.nextId = ConnectionId{};
  EXPECT_TRUE(ConnectedThenClosed(port_));
  EXPECT_EQ(core_.peers.size(), 1u);
  EXPECT_EQ(host_.connectionCount(), 0u);
}

TEST_F(EpollHostTest, ListenerWithoutHandlersClosesEveryConnection) {
  const quint16 managerPort = FreePort();
  std::string reason;
  ASSERT_TRUE(host_.Listen(ListenerKind::Manager, managerPort, reason)) << reason;
  EXPECT_TRUE(ConnectedThenClosed(managerPort));
  EXPECT_TRUE(core_.peers.empty());
}

TEST_F(EpollHostTest, ListenMovesTheListenerAndExplainsAFailure) {
  const quint16 other = FreePort();
  std::string reason;
  ASSERT_TRUE(host_.Listen(ListenerKind::Client, other, reason)) << reason;
  EXPECT_EQ(host_.listeningPort(ListenerKind::Client), other);

  QTcpSocket client;
  ASSERT_TRUE(Connect(client, other));
  QTcpSocket refused;
  refused.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
  EXPECT_TRUE(WaitFor([&] { return refused.error() == QAbstractSocket::ConnectionRefusedError; }));

  EpollHost second;
  EXPECT_FALSE(second.Listen(ListenerKind::Client, other, reason));
  EXPECT_NE(reason.find("10048"), std::string::npos) << reason;
}

// A move to a port that cannot be had leaves the listener where it was.
TEST_F(EpollHostTest, ListenToAPortInUseKeepsTheOldListener) {
  EpollHost other;
  const quint16 busy = FreePort();
  std::string reason;
  ASSERT_TRUE(other.Listen(ListenerKind::Client, busy, reason)) << reason;
  EXPECT_FALSE(host_.Listen(ListenerKind::Client, busy, reason));
  EXPECT_NE(reason.find("10048"), std::string::npos) << reason;
  EXPECT_EQ(host_.listeningPort(ListenerKind::Client), port_);
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray greeting;
  EXPECT_TRUE(Receive(client, greeting, 5));
  EXPECT_EQ(greeting, "hello");
}

// Every event of a pass runs between the pass hooks, so what the core logs there can be
// written once at the end; continuations scheduled from outside a pass (a worker's answer)
// still run, and after the events that were already waiting.
TEST_F(EpollHostTest, EventsRunInsidePassHooksAndOutsideSchedulesRun) {
  std::vector<std::string> order;
  host_.SetPassHooks([&] { order.push_back("begin"); }, [&] { order.push_back("end"); });
  core_.onBytes = [&](ConnectionId, std::string_view bytes) {
    order.push_back("bytes:" + std::string(bytes));
  };
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray got;
  ASSERT_TRUE(Receive(client, got, 5));
  client.write("x");
  ASSERT_TRUE(WaitFor([&] { return core_.received == "x"; }));
  ASSERT_TRUE(WaitFor([&] { return order.back() == "end"; }));
  const auto at = std::find(order.begin(), order.end(), "bytes:x");
  ASSERT_NE(at, order.end());
  EXPECT_EQ(*std::prev(at), "begin");
  EXPECT_EQ(*std::next(at), "end");

  bool ran = false;
  host_.Schedule(std::chrono::milliseconds(0), [&] { ran = true; });
  EXPECT_FALSE(ran);  // never inside Schedule
  EXPECT_TRUE(WaitFor([&] { return ran; }));
}

// A continuation cancelled before its time never runs; one due later runs after it.
TEST_F(EpollHostTest, TimedContinuationsRunAndCancelledOnesDoNot) {
  std::vector<std::string> ran;
  const TimerHandle cancelled =
      host_.Schedule(std::chrono::milliseconds(5), [&] { ran.push_back("cancelled"); });
  host_.Schedule(std::chrono::milliseconds(20), [&] { ran.push_back("later"); });
  host_.Schedule(std::chrono::milliseconds(1), [&] { ran.push_back("sooner"); });
  host_.Cancel(cancelled);
  ASSERT_TRUE(WaitFor([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"sooner", "later"}));
}

// A step that waits for the pending events lets the bytes that came meanwhile in before
// it; a continuation of 0 ms runs in the same round, before them (a chain of those holds
// messages back for as long as it lasts).
TEST_F(EpollHostTest, AContinuationAfterPendingEventsComesAfterTheBytesThatCame) {
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  QByteArray greeting;
  ASSERT_TRUE(Receive(client, greeting, 5));
  struct Seen {
    bool afterEvents = false, zeroDelay = false;
  };
  std::optional<Seen> seen;
  const auto send = [&client] {
    const qint64 written = ::send(static_cast<int>(client.socketDescriptor()), "x", 1, 0);
    EXPECT_EQ(written, 1);  // on loopback the server's socket holds it when send returns
  };
  host_.AfterPendingEvents([&] {
    send();
    host_.Schedule(std::chrono::milliseconds(0), [&] {
      Seen now{false, !core_.received.empty()};
      host_.AfterPendingEvents([&, now] {
        seen = now;
        seen->afterEvents = !core_.received.empty();
      });
    });
  });
  ASSERT_TRUE(WaitFor([&] { return seen.has_value(); }));
  EXPECT_FALSE(seen->zeroDelay) << "0 ms runs on in the same round";
  EXPECT_TRUE(seen->afterEvents) << "the byte that came was handled first";
}

// CancelAll (the core going away) forgets what the core scheduled; what is scheduled
// afterwards runs as usual.
TEST_F(EpollHostTest, CancelAllForgetsEveryScheduledContinuation) {
  std::vector<std::string> ran;
  host_.AfterPendingEvents([&] { ran.push_back("after events"); });
  host_.Schedule(std::chrono::milliseconds(0), [&] { ran.push_back("before"); });
  host_.Schedule(std::chrono::milliseconds(1), [&] { ran.push_back("timed"); });
  host_.CancelAll();
  host_.Schedule(std::chrono::milliseconds(2), [&] { ran.push_back("after"); });
  ASSERT_TRUE(WaitFor([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
}

}  // namespace
}  // namespace tovalo::doriradu

namespace tovalo::doriradu {
namespace {

// A peer that does not read: a close the core asks for releases the socket at once, with
// whatever waits for it.
TEST_F(EpollHostTest, AbortReleasesTheSocketAtOnceWithBytesUnsent) {
  QTcpSocket client;
  client.setReadBufferSize(1);
  ASSERT_TRUE(Connect(client, port_));
  ASSERT_TRUE(WaitFor([&] { return ServerSideNoDelay(client.localPort()).has_value(); }));
  for (int i = 0; i < 64; ++i) host_.Send(core_.nextId, std::string(256 * 1024, 'x'));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  ASSERT_GT(host_.PendingBytes(core_.nextId), 0u);
  EXPECT_EQ(host_.UnsentBytes(core_.nextId).size(), host_.PendingBytes(core_.nextId));

  host_.Abort(core_.nextId);
  EXPECT_FALSE(ServerSideNoDelay(client.localPort()).has_value()) << "no grace time";
  EXPECT_EQ(host_.connectionCount(), 0u);
  EXPECT_FALSE(host_.Send(core_.nextId, "more"));
  client.setReadBufferSize(0);
  EXPECT_TRUE(WaitFor([&] {
    client.readAll();
    return client.state() == QAbstractSocket::UnconnectedState;
  })) << "the peer sees the end";
  EXPECT_TRUE(core_.closed.empty()) << "the core closed it itself";
}

// While the core keeps records back it reads nothing more; the kernel holds the rest.
TEST_F(EpollHostTest, PausedReadingLeavesTheRestInTheKernelUntilResumed) {
  core_.onBytes = [this](ConnectionId id, std::string_view) { host_.PauseReading(id, true); };
  QTcpSocket client;
  ASSERT_TRUE(Connect(client, port_));
  const std::string burst(4 * 1024 * 1024, 'b');
  client.write(burst.data(), static_cast<qint64>(burst.size()));
  ASSERT_TRUE(WaitFor([&] { return !core_.received.empty(); }));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_LE(core_.received.size(), 64u * 1024) << "one read, then nothing";

  core_.onBytes = nullptr;
  host_.PauseReading(core_.nextId, false);
  EXPECT_TRUE(WaitFor([&] {
    client.flush();
    return core_.received.size() == burst.size();
  }));
  EXPECT_EQ(core_.received, burst);
}

// One buffer queued to several connections by reference, between bytes of their own.
TEST_F(EpollHostTest, SharedBuffersGoOutInOrderWithTheConnectionsOwnBytes) {
  core_.greeting.clear();
  QTcpSocket a;
  ASSERT_TRUE(Connect(a, port_));
  ASSERT_TRUE(WaitFor([&] { return core_.peers.size() == 1; }));
  const ConnectionId first = core_.nextId;
  core_.nextId = ConnectionId{8, 2};
  QTcpSocket b;
  ASSERT_TRUE(Connect(b, port_));
  ASSERT_TRUE(WaitFor([&] { return core_.peers.size() == 2; }));
  const ConnectionId second = core_.nextId;

  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const auto shared = std::make_shared<const std::string>(
        std::string(i % 2 == 0 ? 40 * 1024 : 100, static_cast<char>('A' + i % 26)));
    const std::string own = "<" + std::to_string(i) + ">";
    for (const ConnectionId id : {first, second}) {
      host_.Send(id, own);
      host_.SendShared(id, shared);
    }
    expected += own + *shared;
  }
  for (QTcpSocket* client : {&a, &b}) {
    QByteArray got;
    ASSERT_TRUE(Receive(*client, got, static_cast<qsizetype>(expected.size())));
    EXPECT_EQ(got.toStdString(), expected);
  }
}

}  // namespace
}  // namespace tovalo::doriradu
