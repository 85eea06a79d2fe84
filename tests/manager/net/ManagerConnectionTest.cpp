// The connection to the manager port: what it reports, and an end that waits for the
// upload to leave.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "FakeDoriradu.h"
#include "manager/net/ManagerConnection.h"
#include "manager/net/SentWatch.h"

namespace tovalo::manager::testing {
namespace {

constexpr int kWaitMs = FakeDoriradu::kWaitMs;

// Joins one connection to one fake peer, with a spy on each signal. The spies are declared after
// the connection because they attach to it while the fixture is built, so they miss nothing that
// Open causes.
class ManagerConnectionTest : public ::testing::Test {
 protected:
  void Open() {
    connection_.Open("127.0.0.1", doriradu_.port());
    ASSERT_TRUE(connected_.wait(kWaitMs));
    // The Manager's side can report Connected before the fake server has accepted, and until then
    // peer() is null.
    ASSERT_TRUE(doriradu_.WaitForConnection());
  }

  FakeDoriradu doriradu_;
  ManagerConnection connection_;
  QSignalSpy connected_{&connection_, &ManagerConnection::Connected};
  QSignalSpy errors_{&connection_, &ManagerConnection::SocketError};
  QSignalSpy closed_{&connection_, &ManagerConnection::ClosedByPeer};
  QSignalSpy received_{&connection_, &ManagerConnection::BytesReceived};
};

TEST_F(ManagerConnectionTest, ReportsThePeerAddressAndTheBytes) {
  Open();
  EXPECT_EQ(connected_.at(0).at(0).toString(), "127.0.0.1");
  doriradu_.Send("abc");
  ASSERT_TRUE(received_.wait(kWaitMs));
  EXPECT_EQ(received_.at(0).at(0).toByteArray(), "abc");
}

TEST_F(ManagerConnectionTest, PeerCloseIsReportedOnceAndNotAsAnError) {
  Open();
  doriradu_.Close();
  ASSERT_TRUE(closed_.wait(kWaitMs));
  // Leaves time for a second signal or a late error, which the counts below would catch.
  QTest::qWait(20);
  EXPECT_EQ(closed_.count(), 1);
  EXPECT_EQ(errors_.count(), 0);
}

TEST_F(ManagerConnectionTest, OwnCloseIsNotReported) {
  Open();
  // The Manager ends first, so the peer's close that follows must raise neither signal.
  connection_.Close();
  doriradu_.Close();
  QTest::qWait(50);
  EXPECT_EQ(closed_.count(), 0);
  EXPECT_EQ(errors_.count(), 0);
}

TEST_F(ManagerConnectionTest, RefusedConnectionIsError10061AndTheNextOpenWorks) {
  // Listening for a moment and closing again yields a port number on which nothing answers, so the
  // connection is refused.
  QTcpServer gone;
  ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
  const quint16 port = gone.serverPort();
  gone.close();
  connection_.Open("127.0.0.1", port);
  ASSERT_TRUE(errors_.wait(kWaitMs));
  // This is the Winsock number for a refused connection, expected here whatever system runs the
  // test.
  EXPECT_EQ(errors_.at(0).at(0).toInt(), 10061);
  connection_.Close();
  Open();
}

TEST_F(ManagerConnectionTest, EndWaitsUntilEveryByteHasLeftForASlowPeer) {
  Open();
  // Small kernel buffers on both ends: the backlog stays in the Manager whatever the machine's
  // autotuning would allow.
  connection_.socket().setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 65536);
  doriradu_.peer()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
  doriradu_.PauseReading(true);
  const std::string upload(4 << 20, 'x');
  // The last byte ends the record and is not part of its raw text: the peer gets 4,194,305 bytes
  // and the record holds 4,194,304.
  connection_.Send(upload + '\x9C');
  bool done = false;
  connection_.CloseWhenSent([&] { done = true; });
  // Gives the kernel time to take all it will. Only with bytes still waiting in the Manager does
  // the unset flag prove that the end is held back.
  QTest::qWait(100);
  ASSERT_GT(connection_.socket().bytesToWrite(), 0) << "the peer took everything at once";
  EXPECT_FALSE(done);
  doriradu_.PauseReading(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
  ASSERT_TRUE(doriradu_.WaitForRecords(1));
  EXPECT_EQ(doriradu_.records()[0].raw.size(), upload.size());
  // The Manager ended this connection itself, so it must not be reported as closed by the peer.
  EXPECT_EQ(closed_.count(), 0);
}

TEST_F(ManagerConnectionTest, EndGivesUpOnAPeerThatNeverReads) {
  // The limit is a constructor argument, so this test builds its own connection with 50 instead of
  // using the fixture's. The callback must come although the peer stays paused to the end.
  ManagerConnection impatient(nullptr, 50);
  QSignalSpy connected(&impatient, &ManagerConnection::Connected);
  FakeDoriradu stuck;
  impatient.Open("127.0.0.1", stuck.port());
  ASSERT_TRUE(connected.wait(kWaitMs));
  ASSERT_TRUE(stuck.WaitForConnection());
  stuck.PauseReading(true);
  impatient.Send(std::string(4 << 20, 'y'));
  bool done = false;
  impatient.CloseWhenSent([&] { done = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
}

TEST_F(ManagerConnectionTest, SentWatchGivesUpOnAPeerThatTakesNothingAndKeepsTheBytes) {
  Open();
  connection_.socket().setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 65536);
  doriradu_.peer()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
  doriradu_.PauseReading(true);
  const std::string upload(4 << 20, 'x');
  connection_.Send(upload + '\x9C');
  // Three states: empty while the watch has not reported, false when it gave up, true when
  // everything left.
  std::optional<bool> told;
  {
    SentWatch stopped(connection_.socket(), 100, [&](bool sent) { told = sent; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, kWaitMs));
  }
  EXPECT_FALSE(*told);
  EXPECT_GT(connection_.socket().bytesToWrite(), 0) << "what has not left is kept";
  EXPECT_EQ(connection_.socket().state(), QAbstractSocket::ConnectedState);
  // The peer reads again: every byte leaves, once.
  doriradu_.PauseReading(false);
  // The value still holds false from the first watch; without the reset the next wait would end at
  // once.
  told.reset();
  SentWatch reading(connection_.socket(), kWaitMs, [&](bool sent) { told = sent; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, kWaitMs));
  EXPECT_TRUE(*told);
  ASSERT_TRUE(doriradu_.WaitForRecords(1));
  // Compares the whole text, not just its size, so a piece lost or sent twice around the first
  // watch would show.
  EXPECT_EQ(doriradu_.records()[0].raw, upload);
  EXPECT_EQ(closed_.count(), 0);
}

}  // namespace
}  // namespace tovalo::manager::testing
