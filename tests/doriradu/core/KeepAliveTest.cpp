// The one-second tick: time-outs of validated and silent connections.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "doriradu/core/ConnectionTable.h"

namespace tovalo::doriradu::testing {
namespace {

TEST_F(DoriraduCoreTest, SilentClientIsDroppedOnThe600thTickWithLogAndBroadcast) {
  StartCore();
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  host.AdvanceBy(std::chrono::milliseconds(100));  // both logins behind, ticks on whole seconds
  Bytes(bob, StillHere());                         // bob keeps 600 s from here
  host.AdvanceSeconds(10);
  const std::size_t listsBefore = Received(bob, "userlist").size();

  // Alice's last bytes came with her login, just under 11 s ago.
  host.AdvanceSeconds(588);
  // One tick is left of the 600, so Alice must still be listed and no new user list may have gone
  // out.
  EXPECT_EQ(core->connections().Find(alice)->timeoutText(), "1");
  EXPECT_EQ(Received(bob, "userlist").size(), listsBefore);
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(alice));
  EXPECT_TRUE(host.conn(alice).closedByCore);
  EXPECT_TRUE(Logged("Alice has been removed from the list because he/she is not responding"));
  EXPECT_TRUE(InTable(bob));
  host.RunPending();
  // ASSERT stops the test here, because back() in the next check is undefined on an empty vector.
  ASSERT_EQ(Received(bob, "userlist").size(), listsBefore + 1);
  EXPECT_EQ(Received(bob, "userlist").back().field(1), "Bobby\xDF");
}

TEST_F(DoriraduCoreTest, ClientSendingStillHereEvery500SecondsIsNeverDropped) {
  StartCore();
  const ConnectionId id = LogIn("alice", "PC1");
  // Five rounds of 500 s make 2500 s, far beyond one time-out. Each message comes with about 100 s
  // to spare, so the client lasts only if every one starts the count again.
  for (int i = 0; i < 5; ++i) {
    host.AdvanceSeconds(500);
    Bytes(id, StillHere());
  }
  EXPECT_TRUE(InTable(id));
  EXPECT_FALSE(host.conn(id).closedByCore);
}

TEST_F(DoriraduCoreTest, ConnectionThatNeverSendsIsDroppedAfter600SecondsWithEmptyTimeout) {
  StartCore();
  const ConnectionId watcher = LogIn("bob", "PC2");
  const ConnectionId silent = Connect();
  host.AdvanceSeconds(300);
  // Without this the watcher, which logged in before the silent connection was made, would itself
  // time out by the end and could not receive the list that the test counts.
  Bytes(watcher, StillHere());
  host.AdvanceSeconds(299);
  // The next line dereferences what Find returns, so the test must stop if the connection has
  // already gone. 300 + 299 = 599 s have passed, one short of the limit.
  ASSERT_TRUE(InTable(silent));
  EXPECT_EQ(core->connections().Find(silent)->timeoutText(), "") << "the column stays empty";
  const std::size_t listsBefore = Received(watcher, "userlist").size();
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(silent));
  EXPECT_TRUE(host.conn(silent).closedByCore);
  EXPECT_TRUE(
      Logged("Awaiting verification has been removed from the list because he/she is "
             "not responding"));
  host.RunPending();
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore + 1);
}

TEST_F(DoriraduCoreTest, SeveralTimeoutsInOneTickMakeOneBroadcast) {
  StartCore();
  const ConnectionId watcher = LogIn("carol", "PC3");
  // Both connections are made at the same fake time, so their 600 s end on the same tick.
  Connect();
  Connect();
  host.AdvanceSeconds(10);
  Bytes(watcher, StillHere());
  const std::size_t listsBefore = Received(watcher, "userlist").size();
  // 10 + 591 = 601 s since the two connected, but only 591 s since the watcher last spoke, so it
  // alone remains. Its list count then rises by one, not by two.
  host.AdvanceSeconds(591);
  EXPECT_EQ(core->connections().size(), 1u);
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore + 1);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
