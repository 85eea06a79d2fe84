// Manager passwords under pressure: one check at a time, one waiting password per connection,
// checks of connections that left dropped, guessing delays kept per source address, and the
// administrator at one machine never closed or held up by what happens at another.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// What the KDF costs on a busy machine: floods then overlap running checks.
constexpr milliseconds kCheckTime{100};
// The login's own two pauses.
constexpr milliseconds kLoginPauses{400};

class ManagerGuessingTest : public ManagerTest {
 protected:
  ManagerGuessingTest() { checker.checkTime = kCheckTime; }

  // Wrong passwords from address, each on a connection that waits for its answer and leaves.
  void WrongAnsweredThenLeave(const std::string& address, int count) {
    for (int i = 0; i < count; ++i) {
      const ConnectionId id = ConnectManager(address);
      SendPassword(id, "guess", kPhrase(), "GUESSER");
      while (Received(id, "incorrectpassword").empty()) host.AdvanceBy(milliseconds(100));
      ManagerCloses(id);
    }
  }

  // Connects from address, logs in with the right password and says how long "accepted"
  // took on the fake clock; -1 when it never came within a minute or the connection closed.
  std::int64_t TimeToAccept(const std::string& address) {
    const ConnectionId id = ConnectManager(address);
    if (host.conn(id).closedByCore) return -1;
    const std::int64_t start = host.nowMs();
    SendPassword(id, "secret");
    for (int waited = 0; waited < 60000; waited += 10) {
      if (!Received(id, "accepted").empty()) return host.nowMs() - start;
      if (host.conn(id).closedByCore) return -1;
      host.AdvanceBy(milliseconds(10));
    }
    return -1;
  }
};

TEST_F(ManagerGuessingTest, AfterAFloodOfRightPasswordsFromConnectionsThatLeftTheAdminIsSoonIn) {
  StartManaged();
  for (int i = 0; i < 150; ++i) {
    const ConnectionId id = ConnectManager("10.0.0.9");
    SendPassword(id, "secret", kPhrase(), "FLOOD");
    host.AdvanceBy(milliseconds(20));
    ManagerCloses(id);
  }
  const std::int64_t waited = TimeToAccept("10.0.0.50");
  EXPECT_GE(waited, 0);
  EXPECT_LE(waited, 5000);
  EXPECT_LE(checker.checks, 150 * 20 / kCheckTime.count() + 2)
      << "passwords of connections that left before their turn are never checked";
  EXPECT_EQ(checker.mostRunning, 1);
}

struct WrongFlood {
  const char* what;
  bool waitForAnswers;  // each guesser waits for its answer, or leaves 20 ms after sending
};

class WrongFloodTest : public ManagerGuessingTest,
                       public ::testing::WithParamInterface<WrongFlood> {};

TEST_P(WrongFloodTest, AfterTwentyWrongPasswordsTheSameAddressWaitsAtMostOneDelay) {
  StartManaged();
  if (GetParam().waitForAnswers) {
    WrongAnsweredThenLeave("10.0.0.50", 20);
  } else {
    for (int i = 0; i < 20; ++i) {
      const ConnectionId id = ConnectManager("10.0.0.50");
      SendPassword(id, "guess", kPhrase(), "GUESSER");
      host.AdvanceBy(milliseconds(20));
      ManagerCloses(id);
    }
  }
  const std::int64_t waited = TimeToAccept("10.0.0.50");
  EXPECT_GE(waited, 0);
  EXPECT_LE(waited, 30000 + kCheckTime.count() + kLoginPauses.count());
  EXPECT_EQ(checker.mostRunning, 1);
}

INSTANTIATE_TEST_SUITE_P(Guessers, WrongFloodTest,
                         ::testing::Values(WrongFlood{"WaitForAnswers", true},
                                           WrongFlood{"LeaveAt20ms", false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ManagerGuessingTest, WrongPasswordsFromOneAddressDoNotDelayAnother) {
  StartManaged();
  WrongAnsweredThenLeave("127.0.0.1", 20);
  const std::int64_t waited = TimeToAccept("127.0.0.2");
  EXPECT_GE(waited, 0);
  EXPECT_LE(waited, kCheckTime.count() + kLoginPauses.count()) << "answered at once";
}

TEST_F(ManagerGuessingTest, AGuesserWaitingOutItsDelayGivesWayToTheAdministrator) {
  StartManaged();
  WrongAnsweredThenLeave("127.0.0.1", 10);
  const ConnectionId guesser = ConnectManager("127.0.0.1");
  SendPassword(guesser, "guess", kPhrase(), "GUESSER");  // waits out a 30 s delay
  host.AdvanceBy(milliseconds(500));
  const std::int64_t waited = TimeToAccept("127.0.0.2");
  EXPECT_TRUE(host.conn(guesser).closedByCore);
  EXPECT_TRUE(
      Logged("The remote manager connection from 127.0.0.1 had not logged in and gives "
             "way to one from 127.0.0.2"));
  EXPECT_GE(waited, 0);
  EXPECT_LE(waited, kCheckTime.count() + kLoginPauses.count());
  EXPECT_EQ(checker.checks, 11) << "the dropped guess was never checked";
}

// Who gives way to a new connection: the table of the rule, one started core per case.
struct GiveWayCase {
  const char* what;
  const char* waitingAddress;  // the connection not logged in
  bool waitingSendsPassword;
  const char* newAddress;
  bool givesWay;
};

class GiveWayTest : public ManagerGuessingTest,
                    public ::testing::WithParamInterface<GiveWayCase> {};

// 127.0.0.1 has a guessing delay in every case; nothing else has.
TEST_P(GiveWayTest, ANotLoggedInConnectionGivesWayOnlyToAnAddressWithoutADelay) {
  const GiveWayCase& c = GetParam();
  StartManaged();
  WrongAnsweredThenLeave("127.0.0.1", 8);
  const ConnectionId waiting = ConnectManager(c.waitingAddress);
  if (c.waitingSendsPassword) SendPassword(waiting, "secret");
  host.AdvanceBy(milliseconds(10));
  const ConnectionId next = ConnectManager(c.newAddress);
  EXPECT_EQ(host.conn(waiting).closedByCore, c.givesWay);
  EXPECT_EQ(host.conn(next).closedByCore, !c.givesWay);
  if (!c.givesWay) {
    EXPECT_TRUE(Logged("A remote manager from " + std::string(c.newAddress) +
                       " was refused: the one from " + c.waitingAddress + " is logging in"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, GiveWayTest,
    ::testing::Values(
        GiveWayCase{"IdleToAnAddressWithoutADelay", "10.0.0.66", false, "10.0.0.67", true},
        GiveWayCase{"IdleToAGuesser", "10.0.0.66", false, "127.0.0.1", false},
        GiveWayCase{"WaitingOutItsDelayToAnAddressWithoutOne", "127.0.0.1", true, "10.0.0.67",
                    true},
        GiveWayCase{"WaitingOutItsDelayToAnotherGuess", "127.0.0.1", true, "127.0.0.1", false},
        GiveWayCase{"BeingCheckedToAnAddressWithoutADelay", "10.0.0.66", true, "10.0.0.67", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ManagerGuessingTest, AFloodOfNewConnectionsDoesNotDropAPasswordBeingChecked) {
  StartManaged();
  checker.checkTime = milliseconds(1000);
  const ConnectionId admin = ConnectManager("10.0.0.50");
  SendPassword(admin, "secret");
  for (int i = 0; i < 50; ++i) {
    ConnectManager("10.0.0.9");
    host.AdvanceBy(milliseconds(20));
  }
  host.AdvanceBy(kLoginPauses);
  EXPECT_EQ(Received(admin, "accepted").size(), 1u);
  EXPECT_FALSE(host.conn(admin).closedByCore);
}

TEST_F(ManagerGuessingTest, OnePasswordWaitsPerConnectionAndAnotherIsAnsweredWrongUncounted) {
  StartManaged();
  checker.checkTime = milliseconds(0);
  WrongAnsweredThenLeave("10.0.0.50", 5);
  const ConnectionId id = ConnectManager("10.0.0.50");
  SendPassword(id, "guess");   // the sixth: waits 1 s
  SendPassword(id, "secret");  // meanwhile: wrong at once, not checked, not counted
  host.RunPending();
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 1u);
  EXPECT_EQ(checker.checks, 5);
  host.AdvanceBy(milliseconds(1000));
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 2u);
  EXPECT_EQ(checker.checks, 6);
  SendPassword(id, "secret");  // the seventh waits 2 s: six wrong ones, not seven
  host.AdvanceBy(milliseconds(1999));
  EXPECT_TRUE(Received(id, "accepted").empty());
  host.AdvanceBy(milliseconds(1) + kLoginPauses);
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
}

// A guess whose connection left while it was checked still counts, and the delay it sets
// holds the next password back, past that connection's 30 s login time-out, which waits.
TEST_F(ManagerGuessingTest, ALoginTimeOutKeepsWaitingWhileThePasswordWaitsOutItsDelay) {
  StartManaged();
  checker.checkTime = milliseconds(0);
  WrongAnsweredThenLeave("10.0.0.50", 10);
  host.AdvanceBy(milliseconds(31000));  // that delay is over
  checker.checkTime = milliseconds(20000);
  const ConnectionId guesser = ConnectManager("10.0.0.50");
  SendPassword(guesser, "guess");  // checked at once, for 20 s
  checker.checkTime = milliseconds(0);
  host.AdvanceBy(milliseconds(20));
  ManagerCloses(guesser);
  const ConnectionId id = ConnectManager("10.0.0.50");
  SendPassword(id, "secret");  // after that check, then its 30 s delay: 50 s from now
  host.AdvanceBy(milliseconds(40000));
  EXPECT_FALSE(host.conn(id).closedByCore) << "past 30 s, its password still waits";
  EXPECT_TRUE(Received(id, "accepted").empty());
  EXPECT_TRUE(
      Logged("Remote manager password from ADMINPC is checked in 30 s, after 11 wrong "
             "passwords in a row from 10.0.0.50"));
  host.AdvanceBy(milliseconds(11000));
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
  EXPECT_FALSE(host.conn(id).closedByCore);
}

// A password's handling ends once it is queued: a long guessing delay (or a flood of
// passwords) never holds the 15 s directory rebuild back.
TEST_F(ManagerGuessingTest, APasswordWaitingOutItsDelayDoesNotHoldTheDirectoryRebuildBack) {
  StartManaged();
  checker.checkTime = milliseconds(0);
  const ConnectionId alice = LogIn("alice", "PC1");
  WrongAnsweredThenLeave("10.0.0.50", 11);  // the next check waits 30 s
  const ConnectionId id = ConnectManager("10.0.0.50");
  SendPassword(id, "secret");
  const std::size_t lists = Received(alice, "userlist").size();
  core->configuration().AddUser("zed", "Zed", "No");  // seen at the next rebuild
  host.AdvanceBy(milliseconds(15000));
  EXPECT_TRUE(Received(id, "accepted").empty()) << "still waiting out its delay";
  EXPECT_EQ(Received(alice, "userlist").size(), lists + 1) << "the rebuild ran meanwhile";
}

struct PeerPair {
  const char* what;
  const char* guesser;
  const char* admin;
  bool delayed;
};

class PeerPairTest : public ManagerGuessingTest, public ::testing::WithParamInterface<PeerPair> {};

TEST_P(PeerPairTest, MappedAndSameSixtyFourPeersShareADelayOthersDoNot) {
  const PeerPair& c = GetParam();
  StartManaged();
  checker.checkTime = milliseconds(0);
  WrongAnsweredThenLeave(c.guesser, 10);
  const std::int64_t waited = TimeToAccept(c.admin);
  EXPECT_GE(waited, 0);
  if (c.delayed) {
    EXPECT_GT(waited, 10000);
  } else {
    EXPECT_LE(waited, kLoginPauses.count());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PeerPairTest,
    ::testing::Values(PeerPair{"Ipv4Mapped", "127.0.0.1", "::ffff:127.0.0.1", true},
                      PeerPair{"SameSixtyFour", "2001:db8:0:7::1", "2001:db8:0:7:ffff::2", true},
                      PeerPair{"OtherSixtyFour", "2001:db8:0:7::1", "2001:db8:0:8::1", false},
                      PeerPair{"OtherIpv4", "127.0.0.1", "127.0.0.2", false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tovalo::doriradu::testing
