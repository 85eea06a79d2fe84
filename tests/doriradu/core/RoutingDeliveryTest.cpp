// Messages queued for a user, delivered when the user logs in.
#include <gtest/gtest.h>

#include "RoutingFixture.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// The tests queue texts while Carol is away, connect her, then step the host's clock to see which
// message leaves when. An entry leaves the list once it has been sent, so the list and the
// received texts together account for every message.
class RoutingDeliveryTest : public RoutingTest {
 protected:
  // Alice queues the texts for Carol, who is not connected.
  void QueueForCarol(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      Send(alice, text, {"CAROL"});
      host.RunPending();
    }
    // A failed ASSERT here leaves only this helper, not the test. The count also assumes that
    // nothing was queued for Carol before the call.
    ASSERT_EQ(queued().CountFor("carol"), texts.size());
  }
  std::vector<std::string> TextsOf(ConnectionId id) {
    std::vector<std::string> texts;
    for (const wire::Record& record : Messages(id)) texts.emplace_back(record.field(2));
    return texts;
  }
  // Connects Carol and sends "iam"; the queued messages start 500 ms later.
  ConnectionId CarolConnects() {
    const ConnectionId id = Connect();
    // The clock is not advanced here, so the times in the tests count from this "iam".
    Bytes(id, Iam("carol", "PC3"));
    return id;
  }
};

TEST_F(RoutingDeliveryTest, DeliversInOrder300MsApartAndEmptiesTheList) {
  StartWithAliceAndBob();
  // Bobby is still connected, so this one reaches him. Only the copy sent after he closes is
  // queued, which is why his count below is 1 and not 2.
  Send(alice, "for bob", {"Bobby"});
  host.RunPending();
  host.PeerCloses(bob);  // queued too, and must stay
  Send(alice, "for bob", {"Bobby"});
  QueueForCarol({"one", "two", "three"});
  Mark();

  const ConnectionId carol = CarolConnects();
  // Counted from the login, "one" is due at 500 ms, "two" at 800 and "three" at 1100. Stopping 1
  // ms short of the first two shows that neither comes early.
  host.AdvanceBy(milliseconds(499));
  EXPECT_TRUE(Messages(carol).empty()) << "not before the 500 ms pause";
  host.AdvanceBy(milliseconds(1));
  EXPECT_EQ(TextsOf(carol), (std::vector<std::string>{"one"}));
  host.AdvanceBy(milliseconds(299));
  EXPECT_EQ(TextsOf(carol).size(), 1u);
  host.AdvanceBy(milliseconds(1));
  EXPECT_EQ(TextsOf(carol), (std::vector<std::string>{"one", "two"}));
  host.AdvanceBy(milliseconds(300));
  EXPECT_EQ(TextsOf(carol), (std::vector<std::string>{"one", "two", "three"}));

  const auto first = Messages(carol)[0];
  EXPECT_EQ(first.field(1), "Alice");
  EXPECT_EQ(first.field(3), kWritten);
  EXPECT_EQ(queued().CountFor("carol"), 0u);
  EXPECT_EQ(queued().CountFor("bobby"), 1u) << "other users' messages stay";
  int sending = 0;
  for (const std::string& event : EventsSinceMark())
    sending += event == "Sending queued message to carol";
  EXPECT_EQ(sending, 3);
}

TEST_F(RoutingDeliveryTest, MessageArrivingDuringDeliveryIsForwardedAtOnce) {
  StartWithAliceAndBob();
  QueueForCarol({"one", "two"});
  const ConnectionId carol = CarolConnects();
  host.AdvanceBy(milliseconds(500));
  ASSERT_EQ(TextsOf(carol).size(), 1u);

  // A live message does not wait behind the queue: it arrives without the clock moving, ahead of
  // "two", which still keeps its own slot 300 ms after "one".
  Send(bob, "live", {"Carol"});
  EXPECT_EQ(TextsOf(carol), (std::vector<std::string>{"one", "live"}));
  host.AdvanceBy(milliseconds(300));
  EXPECT_EQ(TextsOf(carol), (std::vector<std::string>{"one", "live", "two"}));
  EXPECT_TRUE(queued().empty());
}

TEST_F(RoutingDeliveryTest, RestStaysQueuedWhenTheConnectionGoes) {
  StartWithAliceAndBob();
  QueueForCarol({"one", "two", "three"});
  const ConnectionId carol = CarolConnects();
  host.AdvanceBy(milliseconds(500));
  PeerCloses(carol);
  host.AdvanceSeconds(5);
  EXPECT_EQ(TextsOf(carol).size(), 1u);
  // "one" left the list when it was sent, so "two" has moved up to row 0.
  ASSERT_EQ(queued().size(), 2u);
  EXPECT_EQ(queued().at(0).text, "two");
}

TEST_F(RoutingDeliveryTest, ReplacedConnectionGetsTheRestAndTheOldOneNothingMore) {
  StartWithAliceAndBob();
  QueueForCarol({"one", "two", "three"});
  const ConnectionId first = CarolConnects();
  host.AdvanceBy(milliseconds(500));
  ASSERT_EQ(TextsOf(first).size(), 1u);

  const ConnectionId second = CarolConnects();  // same workstation: replaces the first
  // Five seconds cover the new 500 ms pause and the remaining 300 ms step. They also pass the
  // moment when the first connection's next delivery was due, so a leftover timer would show up as
  // a lost or doubled text.
  host.AdvanceSeconds(5);
  EXPECT_EQ(TextsOf(first), (std::vector<std::string>{"one"}));
  EXPECT_EQ(TextsOf(second), (std::vector<std::string>{"two", "three"}));
  EXPECT_TRUE(queued().empty());
}

TEST_F(RoutingDeliveryTest, FailedSendKeepsTheMessageQueued) {
  StartWithAliceAndBob();
  QueueForCarol({"one", "two"});
  const ConnectionId carol = CarolConnects();
  // The peer goes 1 ms before the first delivery is due, so the attempt itself fails. Both
  // messages must still be counted, which means an entry may be removed only after its send
  // succeeded.
  host.AdvanceBy(milliseconds(499));
  host.PeerCloses(carol);  // the core has not heard of it yet
  host.AdvanceBy(milliseconds(1000));
  EXPECT_EQ(queued().CountFor("carol"), 2u);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
