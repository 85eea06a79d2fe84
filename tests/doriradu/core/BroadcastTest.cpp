// The user-list broadcast and the one-shot timer that logins share.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// The first login starts a 5 s timer and the second, at 2 s, neither restarts it nor adds its own.
// The steps reach 4.9 s, just before it fires, and then 5.1 s.
TEST_F(DoriraduCoreTest, TwoLoginsTwoSecondsApartShareOneBroadcast) {
  StartCore();
  // A connection that never logs in gets no direct list, so whatever list it receives is a
  // broadcast.
  const ConnectionId watcher = Connect();
  const ConnectionId alice = LogIn("alice", "PC1");  // t = 0.5 s once done
  host.AdvanceBy(milliseconds(1500));
  const ConnectionId bob = LogIn("bob", "PC2");  // at t = 2 s
  EXPECT_EQ(Received(alice, "userlist").size(), 1u) << "only the direct one so far";
  EXPECT_EQ(Received(bob, "userlist").size(), 1u);
  EXPECT_TRUE(Received(watcher, "userlist").empty());

  host.AdvanceBy(milliseconds(2400));  // t = 4.9 s
  EXPECT_TRUE(Received(watcher, "userlist").empty());
  host.AdvanceBy(milliseconds(200));  // the timer of the first login
  ASSERT_EQ(Received(watcher, "userlist").size(), 1u);
  for (ConnectionId id : {alice, bob}) EXPECT_EQ(Received(id, "userlist").size(), 2u);
  EXPECT_EQ(Received(watcher, "userlist")[0].field(1),
            "Awaiting verification\xDF"
            "Alice\xDF"
            "Bobby\xDF");
  // A separate timer for bob would have fired at about 7 s, well within this wait.
  host.AdvanceSeconds(30);
  EXPECT_EQ(Received(watcher, "userlist").size(), 1u) << "one broadcast for both logins";
}

TEST_F(DoriraduCoreTest, CloseRightAfterLoginBroadcastsAtOnceAndCancelsThePendingOne) {
  StartCore();
  const ConnectionId watcher = Connect();
  const ConnectionId alice = LogIn("alice", "PC1");
  PeerCloses(alice);
  // No time passes here, so the list comes from the close and not from the login timer.
  host.RunPending();
  ASSERT_EQ(Received(watcher, "userlist").size(), 1u);
  EXPECT_EQ(Received(watcher, "userlist")[0].field(1), "Awaiting verification\xDF");
  // Outlasts the 5 s timer that alice's login had started; a second list would mean it was still
  // running.
  host.AdvanceSeconds(30);
  EXPECT_EQ(Received(watcher, "userlist").size(), 1u);
}

// The lists are built once and then sent row by row, one host step each. The fourth connection
// therefore still gets the list with three entries although the third has closed meanwhile, and
// the repeat broadcast then shows two.
TEST_F(DoriraduCoreTest, BroadcastSkipsConnectionsThatCloseWhileItSends) {
  StartCore();
  const ConnectionId first = Connect();
  const ConnectionId second = Connect();
  const ConnectionId third = Connect();
  const ConnectionId fourth = Connect();
  PeerCloses(first);
  ASSERT_TRUE(host.RunNext());  // lists built, sent to the first remaining row
  EXPECT_EQ(Received(second, "userlist").size(), 1u);
  PeerCloses(third);  // while the broadcast sends
  host.RunPending();
  EXPECT_TRUE(Received(third, "userlist").empty());
  ASSERT_EQ(Received(fourth, "userlist").size(), 2u) << "the close sets off one more";
  EXPECT_EQ(Received(fourth, "userlist")[0].field(1),
            "Awaiting verification\xDF"
            "Awaiting verification\xDF"
            "Awaiting verification\xDF");
  EXPECT_EQ(Received(fourth, "userlist")[1].field(1),
            "Awaiting verification\xDF"
            "Awaiting verification\xDF");
  EXPECT_EQ(Received(second, "userlist").size(), 2u);
}

// The broadcast that ends stops the login timer, except for a login its lists missed.
TEST_F(DoriraduCoreTest, LoginAcceptedWhileABroadcastSendsStillGetsItsOwnBroadcast) {
  StartCore();
  const ConnectionId watcher = Connect();
  const ConnectionId alice = Connect();
  const ConnectionId leaving = Connect();
  PeerCloses(leaving);
  // One step only: the broadcast has begun but not ended when the login arrives.
  ASSERT_TRUE(host.RunNext());  // the lists are built: Alice still awaits verification
  Bytes(alice, Iam("alice", "PC1"));
  host.RunPending();
  ASSERT_EQ(Received(watcher, "userlist").size(), 1u);
  EXPECT_EQ(Received(watcher, "userlist")[0].field(1).find("Alice"), std::string::npos);
  // The login's own timer has to survive the end of the running broadcast and fire here.
  host.AdvanceSeconds(5);
  ASSERT_EQ(Received(watcher, "userlist").size(), 2u);
  EXPECT_EQ(Received(watcher, "userlist")[1].field(1),
            "Awaiting verification\xDF"
            "Alice\xDF");
}

TEST_F(DoriraduCoreTest, ManagerIsToldTheConnectedListOnEveryBroadcast) {
  StartCore();
  std::vector<std::string> told;
  core->setManagerNotifier([&told](const std::string& list) { told.push_back(list); });
  const ConnectionId alice = LogIn("alice", "PC1");
  PeerCloses(alice);
  host.RunPending();
  // The close broadcasts before the login timer is due and cancels it, so the manager is told
  // once.
  EXPECT_EQ(told, (std::vector<std::string>{""})) << "an empty list with no connections";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
