// Malformed and overlong records: the taunt lines, their flow control and the log line.
#include <gtest/gtest.h>

#include <sstream>

#include "CoreFixture.h"
#include "common/wire/Separators.h"
#include "doriradu/core/AttackResponse.h"

namespace tovalo::doriradu::testing {
namespace {

// Ends in the address and computer name passed to Connect, so tests that expect this line must
// connect with exactly these two.
const std::string kAttackLog =
    "There has been a hacker attack on the Tovalo2 Doriradu at the address 10.6.6.6, evil-pc";

// Splits at CR LF and checks that nothing is left over: for "a\r\nb\r\n" the search ends with from
// at 6, the size of the text.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(bytes.substr(from, end - from));
  EXPECT_EQ(from, bytes.size()) << "every line ends in CR LF";
  return lines;
}

class DoriraduAttackTest : public DoriraduCoreTest {
 protected:
  // The bytes after the last record.
  std::string Taunt(ConnectionId id) {
    const std::string& sent = host.conn(id).sent;
    // The taunt lines hold no terminator, so they are all that follows the last one. If no record
    // was sent, rfind gives npos, adding 1 wraps to 0, and the whole output is taken.
    return sent.substr(sent.rfind(wire::kRecordTerminator) + 1);
  }
};

struct MalformedCase {
  const char* name;
  std::string bytes;
  bool loggedInFirst;
  // GoogleTest prints a failing parameter through this, giving the case name instead of up to a
  // megabyte of bytes.
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

// The core fixture already is a GoogleTest Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Malformed : public DoriraduAttackTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Malformed, GetsTheTauntLinesIsDroppedAndLoggedWithoutBroadcast) {
  StartCore();
  // This logged-in client shows whether a user list goes out.
  const ConnectionId watcher = LogIn("bob", "PC2");
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  if (GetParam().loggedInFirst) Bytes(id, Iam("alice", "PC1"));
  host.AdvanceSeconds(10);  // the logins' broadcast is over
  const std::size_t recordsBefore = host.conn(id).records.size();
  const std::size_t listsBefore = Received(watcher, "userlist").size();

  Bytes(id, GetParam().bytes);
  host.AdvanceSeconds(1);

  EXPECT_FALSE(InTable(id));
  EXPECT_TRUE(host.conn(id).closedByCore);
  EXPECT_EQ(host.conn(id).records.size(), recordsBefore) << "the lines carry no terminator";
  const auto lines = Lines(Taunt(id));
  ASSERT_EQ(lines.size(), 10001u);
  EXPECT_EQ(lines[0], ":-)   HA HA HA");
  EXPECT_EQ(lines[29], std::string(29, ' ') + ":-)   HA HA HA");
  EXPECT_EQ(lines[30], ":-)   HA HA HA");
  EXPECT_EQ(lines[10000], std::string(10000 % 30, ' ') + ":-)   HA HA HA");
  EXPECT_EQ(Events().back(), kAttackLog);

  host.AdvanceSeconds(10);
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore) << "no broadcast";
}

// Literals are split after \xDE because a hex escape swallows the hex digits that follow it, such
// as the "a" of "alice". The last case needs no terminator: one byte over 1 MiB is enough to set
// off the response.
INSTANTIATE_TEST_SUITE_P(DoriraduAttackResponse, Malformed,
                         ::testing::Values(MalformedCase{"EmptyRecord", "\x9C", false},
                                           MalformedCase{"TwoTerminatorsInARow", "\x9C\x9C", false},
                                           MalformedCase{"ThreeFields",
                                                         "iam\xDE"
                                                         "alice\xDE"
                                                         "PC1\x9C",
                                                         false},
                                           MalformedCase{"OneFieldAfterLogin", "stillhere\x9C",
                                                         true},
                                           MalformedCase{"TooLongWithoutTerminator",
                                                         std::string(1024 * 1024 + 1, 'x'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoriraduAttackTest, TooLongRecordArrivingInPiecesSetsItOff) {
  StartCore();
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  const std::string piece(64 * 1024, 'x');
  // 16 pieces of 64 KiB make 1,048,576 bytes, exactly the limit; the single byte after them goes
  // over it.
  for (int i = 0; i < 16; ++i) Bytes(id, piece);
  EXPECT_TRUE(InTable(id)) << "exactly 1 MiB still waits for its terminator";
  Bytes(id, "x");
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(id));
  EXPECT_EQ(Events().back(), kAttackLog);
}

// The lines go out only as fast as the peer takes them, and other clients are served
// meanwhile; a peer that takes nothing for 30 s is dropped.
TEST_F(DoriraduAttackTest, LinesFollowThePeersReadingAndAStalledPeerIsDropped) {
  StartCore();
  // From here the host counts sent bytes as pending until a test sets them to 0, which stands for
  // the peer having read them.
  host.countPending = true;
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  host.conn(id).pending = 0;
  Bytes(id, "\x9C");
  host.RunPending();
  const std::size_t firstBurst = Taunt(id).size();
  EXPECT_GE(host.conn(id).pending, kAttackPendingLimit);
  // The longest line has 29 spaces, 14 characters and CR LF, 45 bytes in all, so stopping after
  // the line that reaches the limit stays below the extra 64.
  EXPECT_LT(firstBurst, kAttackPendingLimit + 64) << "at most one line beyond the limit";
  EXPECT_TRUE(InTable(id));

  const ConnectionId other = LogIn("bob", "PC2");
  EXPECT_EQ(Received(other, "accepted").size(), 1u) << "other clients are served meanwhile";

  host.conn(id).pending = 0;  // the peer read everything
  // The notice that bytes were written is what starts the next burst; clearing pending in the host
  // alone tells the core nothing.
  core->OnClientBytesWritten(id);
  host.RunPending();
  const std::size_t secondBurst = Taunt(id).size() - firstBurst;
  EXPECT_GT(secondBurst, 0u);
  EXPECT_LT(secondBurst, kAttackPendingLimit + 64);

  // The 30 s count from the last progress, the written notice above, and not from the start of the
  // response.
  host.AdvanceSeconds(29);
  EXPECT_TRUE(InTable(id));
  EXPECT_FALSE(Logged(kAttackLog));
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(id));
  EXPECT_TRUE(host.conn(id).closedByCore);
  EXPECT_TRUE(host.conn(id).aborted) << "a peer that reads nothing gets no grace time";
  // The response was cut short, but what was sent still consists of whole lines.
  EXPECT_LT(Lines(Taunt(id)).size(), 10001u);
  EXPECT_EQ(Events().back(), kAttackLog);
}

TEST_F(DoriraduAttackTest, PeerThatKeepsReadingGetsEveryLineAndIsClosedOnceItHasThemAll) {
  StartCore();
  host.countPending = true;
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  host.conn(id).pending = 0;
  Bytes(id, "\x9C");
  // Two turns already take 40 s, so a stall limit measured from the start would drop this peer.
  // The bound of 100 turns keeps the test finite if the core never finishes.
  for (int turn = 0; turn < 100 && InTable(id); ++turn) {
    host.AdvanceSeconds(20);  // slow, but never 30 s without progress
    host.conn(id).pending = 0;
    core->OnClientBytesWritten(id);
    host.RunPending();
  }
  EXPECT_FALSE(InTable(id));
  EXPECT_EQ(Lines(Taunt(id)).size(), 10001u);
  EXPECT_EQ(Events().back(), kAttackLog);
}

TEST_F(DoriraduAttackTest, PeerClosingDuringTheResponseEndsItWithTheLogLineAndNoBroadcast) {
  StartCore();
  const ConnectionId watcher = LogIn("bob", "PC2");
  host.AdvanceSeconds(10);
  const std::size_t listsBefore = Received(watcher, "userlist").size();
  host.countPending = true;
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  Bytes(id, "\x9C");
  // The peer leaves while lines are still unread. An ordinary close sends a user list at once;
  // this one must only write the log line.
  PeerCloses(id);
  EXPECT_FALSE(InTable(id));
  EXPECT_EQ(Events().back(), kAttackLog);
  // Long enough to pass the 30 s stall limit, so a leftover timer of the response would have run
  // by now.
  host.AdvanceSeconds(40);
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore);
}

TEST_F(DoriraduAttackTest, RecordsAfterTheMalformedOneAreNotHandled) {
  StartCore();
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  // The login follows the empty record in the same read, and would be logged as a connection
  // request if it were handled.
  Bytes(id, std::string("\x9C") + Iam("alice", "PC1"));
  host.AdvanceSeconds(1);
  EXPECT_FALSE(Logged("Validating alice's connection request"));
}

// Records are handled as they are cut, so what came before a record that grows too long
// counts the same however the peer's bytes were split into reads.
TEST_F(DoriraduAttackTest, RecordsBeforeATooLongOneInTheSameReadAreHandled) {
  StartCore();
  const ConnectionId id = Connect("10.6.6.6", "evil-pc");
  // The login is complete before the overlong bytes begin, so it is handled first and the response
  // comes after it.
  Bytes(id, Iam("alice", "PC1") + std::string(1024 * 1024 + 1, 'x'));
  host.AdvanceSeconds(1);
  EXPECT_TRUE(Logged("Validating alice's connection request"));
  EXPECT_FALSE(InTable(id));
  EXPECT_EQ(Events().back(), kAttackLog);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
