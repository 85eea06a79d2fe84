// The connection table, the handshake's first steps and the record handler's dispatch.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"
#include "doriradu/core/ConnectionTable.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

TEST(DoriraduConnectionTable, GivesTheLowestFreeChannelAndNeverTheSameIdentity) {
  ConnectionTable table;
  // The ids are copied out of the rows, so they can still be compared and looked up after Remove
  // has taken the row away.
  const ConnectionId a = table.Add("a", "a").id;
  const ConnectionId b = table.Add("b", "b").id;
  const ConnectionId c = table.Add("c", "c").id;
  EXPECT_EQ(a.channel, 1u);
  EXPECT_EQ(b.channel, 2u);
  EXPECT_EQ(c.channel, 3u);

  // Removing b frees number 2 while 1 and 3 stay taken, so the next Add gets 2, the lowest free
  // one, and not 4.
  table.Remove(b);
  const ConnectionId d = table.Add("d", "d").id;
  EXPECT_EQ(d.channel, 2u);
  // Both ids carry channel 2, so an id must hold more than the channel and compare by it too;
  // otherwise an id kept from before the removal would find the newcomer's row.
  EXPECT_NE(d, b);
  EXPECT_EQ(table.Find(b), nullptr) << "the old identity must not reach the new row";
  EXPECT_NE(table.Find(d), nullptr);

  // Rows stay in arrival order; the reused number does not move the new row forward.
  std::vector<std::uint32_t> order;
  for (const auto& row : table.rows()) order.push_back(row->id.channel);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 2}));

  // Only channel 1 is still taken here, so the next two rows get 2 and then 3.
  table.Remove(c);
  table.Remove(d);
  EXPECT_EQ(table.Add("e", "e").id.channel, 2u);
  EXPECT_EQ(table.Add("f", "f").id.channel, 3u);
}

TEST(DoriraduConnectionTable, ChannelNumbersGoBeyondSixteenBits) {
  ConnectionTable table;
  ConnectionId last;
  // 70000 is above 65535, the 16-bit limit; a number cut to 16 bits would come out as 70000 -
  // 65536 = 4464.
  for (int i = 0; i < 70000; ++i) last = table.Add("", "").id;
  EXPECT_EQ(last.channel, 70000u);
  EXPECT_EQ(table.FindByChannel(70000)->id, last);
}

TEST(DoriraduConnectionTable, FindChannelMatchesAcceptedAliasesIgnoringCase) {
  ConnectionTable table;
  // This row is never accepted, so the lookup of the placeholder name further down has a row that
  // it must pass over.
  ConnectionRow& waiting = table.Add("", "");
  ConnectionRow& first = table.Add("", "");
  ConnectionRow& second = table.Add("", "");
  table.Accept(first, "Zo\xC9", "PC1", "zoe");  // capital E acute
  table.Accept(second, "zo\xE9", "PC2", "zoe");
  // Both accepted rows match, as 0xC9 and 0xE9 are the capital and the small form of one letter;
  // the earlier row wins, and the later one is found only after the first is removed.
  EXPECT_EQ(table.FindChannel("ZO\xE9"), first.id.channel);
  table.Remove(first.id);
  EXPECT_EQ(table.FindChannel("ZO\xC9"), second.id.channel);
  // 0 stands for "no match". It cannot be mistaken for a row, because channel numbers start at 1.
  EXPECT_EQ(table.FindChannel("Awaiting verification"), 0u) << waiting.username;
  EXPECT_EQ(table.FindChannel("nobody"), 0u);
}

TEST_F(DoriraduCoreTest, NewConnectionIsAskedToIdentifyAndAwaitsVerification) {
  StartCore();
  const ConnectionId id = Connect();
  ASSERT_EQ(host.conn(id).records.size(), 1u);
  EXPECT_EQ(host.conn(id).sent, wire::BuildRecord("identify", "", "", ""));
  const ConnectionRow* row = core->connections().Find(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->username, "Awaiting verification");
  EXPECT_EQ(row->workstation, "");
  EXPECT_EQ(row->channelText(), "1");
  EXPECT_EQ(row->timeoutText(), "") << "no Timeout before the first bytes";
}

TEST_F(DoriraduCoreTest, EveryReadRestartsTheTimeoutEvenAPartialRecord) {
  StartCore();
  const ConnectionId id = Connect();
  host.AdvanceSeconds(100);
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "");
  // No record is complete yet, so the restart hangs on the arrival of bytes alone, not on a record
  // being handled.
  Bytes(id, "ia");  // no terminator yet
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "600");
  host.AdvanceSeconds(3);
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "597");
  Bytes(id, "m");
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "600");
}

TEST_F(DoriraduCoreTest, RecordsBeforeValidationAreIgnored) {
  StartCore();
  const ConnectionId id = Connect();
  const std::size_t eventsBefore = Events().size();
  // Four whole records come in one read from a connection that never sent "iam"; even the unknown
  // word, which a validated client gets an answer to, must bring none here.
  Bytes(id, StillHere() + wire::BuildRecord("message", "2024/03/05 10:00:00", "hi", "Alice\x83") +
                wire::BuildRecord("information", "", "", "") + wire::BuildRecord("frobnicate"));
  // Gives a delayed answer time to appear before the counts are checked.
  host.AdvanceSeconds(1);
  EXPECT_EQ(host.conn(id).records.size(), 1u) << "only \"identify\"";
  EXPECT_TRUE(InTable(id));
  EXPECT_EQ(Events().size(), eventsBefore);
}

TEST_F(DoriraduCoreTest, UnknownWordOfAValidatedClientIsAnsweredWithInformation) {
  StartCore();
  const ConnectionId id = LogIn("alice", "PC1");
  Bytes(id, wire::BuildRecord("FrobNicate", "x", "y", "z"));
  const auto answers = Received(id, "information");
  ASSERT_EQ(answers.size(), 1u);
  // The word is quoted as the client spelled it, capitals included.
  EXPECT_EQ(answers[0].field(1), "The command FrobNicate was unrecognised");
  EXPECT_EQ(answers[0].fields.size(), 4u);
}

TEST_F(DoriraduCoreTest, RecordsAfterIamInTheSameReadWaitForTheLoginToFinish) {
  StartCore();
  const ConnectionId id = Connect();
  Bytes(id, Iam("alice", "PC1") + wire::BuildRecord("frobnicate"));
  EXPECT_TRUE(Received(id, "information").empty());
  // The login pauses for 500 ms, so the check at 499 ms falls just before its end and the extra
  // millisecond completes it.
  host.AdvanceBy(milliseconds(499));
  EXPECT_TRUE(Received(id, "information").empty());
  host.AdvanceBy(milliseconds(1));
  const auto& records = host.conn(id).records;
  // Index 0 is the "identify" sent on connecting; the record that waited is answered last, after
  // the login's own two.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].command(), "accepted");
  EXPECT_EQ(records[2].command(), "userlist");
  EXPECT_EQ(records[3].command(), "information") << "handled as a validated connection's record";
}

TEST_F(DoriraduCoreTest, StillHereRestartsTheTimeout) {
  StartCore();
  const ConnectionId id = LogIn("alice", "PC1");
  host.AdvanceSeconds(500);
  // 600 - 500 = 100 seconds are left.
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "100");
  Bytes(id, StillHere());
  EXPECT_EQ(core->connections().Find(id)->timeoutText(), "600");
  // About 1000 seconds have now passed since the login, more than the 600 allowed; the row
  // survives only because "stillhere" started the count again.
  host.AdvanceSeconds(500);
  EXPECT_TRUE(InTable(id));
  EXPECT_TRUE(host.conn(id).open);
}

TEST_F(DoriraduCoreTest, PeerCloseRemovesTheRowWithoutLogAndBroadcasts) {
  StartCore();
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  // Without this wait a list from the two logins could arrive later and be counted as the one
  // caused by the close.
  host.AdvanceSeconds(5);  // the login broadcast is over
  const std::size_t listsBefore = Received(bob, "userlist").size();
  const std::size_t eventsBefore = Events().size();

  PeerCloses(alice);
  EXPECT_FALSE(InTable(alice));
  EXPECT_EQ(core->connections().size(), 1u);
  // The list is counted only after pending work has run, since a broadcast need not go out inside
  // the close itself.
  host.RunPending();
  const auto lists = Received(bob, "userlist");
  ASSERT_EQ(lists.size(), listsBefore + 1);
  // The list holds aliases, not logins, each ended by 0xDF; Bobby alone shows that Alice has left
  // it.
  EXPECT_EQ(lists.back().field(1), "Bobby\xDF");
  EXPECT_EQ(Events().size(), eventsBefore);
  EXPECT_FALSE(host.conn(alice).closedByCore);
}

TEST_F(DoriraduCoreTest, SendToChannelReachesOnlyOpenConnections) {
  StartCore();
  const ConnectionId id = Connect();
  EXPECT_TRUE(core->SendToChannel("popupmessage", id.channel, "hello", "", ""));
  EXPECT_EQ(Received(id, "popupmessage").size(), 1u);
  // 0 is what FindChannel gives for no match, so passing its result straight on reaches nobody.
  EXPECT_FALSE(core->SendToChannel("popupmessage", 0, "hello", "", ""));
  EXPECT_FALSE(core->SendToChannel("popupmessage", 7, "hello", "", ""));
  PeerCloses(id);
  EXPECT_FALSE(core->SendToChannel("popupmessage", id.channel, "hello", "", ""));
}

// After a pause a continuation looks its connection up again: when the connection went
// and another took its channel number meanwhile, the newcomer gets nothing meant for the
// first one.
TEST_F(DoriraduCoreTest, ContinuationOfAClosedConnectionLeavesTheNextOwnerOfItsChannelAlone) {
  StartCore();
  const ConnectionId first = Connect();
  Bytes(first, Iam("alice", "PC1"));  // "accepted" sent; "userlist" waits for pending events
  // The close falls inside the login's pause, so the rest of the login is still due when its row
  // is gone.
  PeerCloses(first);
  const ConnectionId second = Connect();
  // The rest proves something only if the number was really reused, hence ASSERT.
  ASSERT_EQ(second.channel, first.channel);

  // One second is longer than the 500 ms pause, so the first connection's leftover steps have had
  // their turn.
  host.AdvanceSeconds(1);
  EXPECT_TRUE(Received(second, "userlist").size() <= 1u);
  for (const auto& list : Received(second, "userlist"))
    EXPECT_EQ(list.field(1), "Awaiting verification\xDF") << "a broadcast, not Alice's login";
  EXPECT_FALSE(Logged("Notifying users of Alice's connection"));
  EXPECT_EQ(core->connections().Find(second)->username, "Awaiting verification");
  EXPECT_TRUE(host.conn(second).open);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
