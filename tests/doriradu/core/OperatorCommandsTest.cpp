// The operator's buttons on selected rows: what reaches each connection, what is logged,
// and how a row that changed during a pause is treated.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "doriradu/core/CoreState.h"
#include "doriradu/core/OperatorCommands.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

class OperatorCommandsTest : public DoriraduCoreTest {
 protected:
  void SetUp() override { StartCore(); }
  CoreState& state() { return core->state(); }
  // Counts events equal to the whole text, not those that merely contain it; each comparison adds
  // 0 or 1.
  std::size_t Count(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& event : Events()) n += event == text;
    return n;
  }
};

// The rows go one after another, each with its own log line and user list, so a watcher sees the
// list shrink three times. Rows awaiting verification can be disconnected too and are logged by
// that placeholder.
TEST_F(OperatorCommandsTest, DisconnectRemovesEveryRowLogsEachAndBroadcastsAfterEach) {
  const ConnectionId watcher = Connect();
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  const ConnectionId waiting = Connect();  // still awaiting verification
  host.AdvanceSeconds(10);                 // the login broadcast is over
  const std::size_t before = Received(watcher, "userlist").size();

  DisconnectConnections(state(), {alice, bob, waiting});
  host.AdvanceSeconds(1);

  for (ConnectionId id : {alice, bob, waiting}) {
    EXPECT_FALSE(InTable(id));
    EXPECT_TRUE(host.conn(id).closedByCore);
    EXPECT_TRUE(Received(id, "rejected").empty()) << "closed without a record";
  }
  EXPECT_EQ(Count("Rejecting Alice"), 1u);
  EXPECT_EQ(Count("Rejecting Bobby"), 1u);
  EXPECT_EQ(Count("Rejecting Awaiting verification"), 1u);
  const auto lists = Received(watcher, "userlist");
  ASSERT_EQ(lists.size(), before + 3) << "one broadcast after each row";
  // The first list, sent after alice went, still shows the watcher, bob and the waiting row. Each
  // name is a literal of its own because a hex escape takes in every hex digit after it: "\xDFB"
  // would swallow the B of Bobby.
  EXPECT_EQ(lists[before].field(1),
            "Awaiting verification\xDF"
            "Bobby\xDF"
            "Awaiting verification\xDF");
  EXPECT_EQ(lists[before + 2].field(1), "Awaiting verification\xDF");
}

// The command pauses between rows, and bob leaves in that pause. His place in the selection must
// not lead to the newcomer on the same channel, and skipping him must not stop the rest.
TEST_F(OperatorCommandsTest, RowsThatWentMeanwhileAreSkippedAndTheirChannelIsNotReused) {
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  host.AdvanceSeconds(10);
  SendMessageToConnections(state(), {alice, bob}, "hello");
  ASSERT_EQ(Received(alice, "message").size(), 1u);
  PeerCloses(bob);
  const ConnectionId newcomer = Connect();  // takes bob's channel number
  // Without the reused number the checks below would pass without proving anything.
  ASSERT_EQ(newcomer.channel, bob.channel);
  host.AdvanceSeconds(1);
  EXPECT_TRUE(Received(newcomer, "message").empty());

  // bob's old id comes first, so alice's row is reached only if a missing row is passed over.
  DisconnectConnections(state(), {bob, alice});
  host.AdvanceSeconds(1);
  EXPECT_TRUE(InTable(newcomer));
  EXPECT_FALSE(InTable(alice));
  EXPECT_EQ(Count("Rejecting Bobby"), 0u);
}

// One send command and the record it produces. textInField2 picks the layout: a message has a
// title, the text and the time, a popup has the text in its first field.
struct SendCase {
  const char* name;
  void (*command)(CoreState&, std::vector<ConnectionId>, std::string);
  const char* word;
  const char* field1;  // nullptr: the typed text
  bool textInField2;
};

class OperatorSendTest : public OperatorCommandsTest,
                         public ::testing::WithParamInterface<SendCase> {};

// Alice's record is there before the clock moves and the second row's follows at exactly 100 ms,
// checked at 99 ms and 1 ms later.
TEST_P(OperatorSendTest, EachSelectedRowGetsOneRecordHundredMillisecondsApartUnlogged) {
  const SendCase& c = GetParam();
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId waiting = Connect();
  host.AdvanceSeconds(10);
  const std::size_t loggedBefore = logged.size();

  c.command(state(), {alice, waiting}, "Lunch \xDE now");
  ASSERT_EQ(Received(alice, c.word).size(), 1u);
  EXPECT_TRUE(Received(waiting, c.word).empty());
  host.AdvanceBy(milliseconds(99));
  EXPECT_TRUE(Received(waiting, c.word).empty());
  host.AdvanceBy(milliseconds(1));
  ASSERT_EQ(Received(waiting, c.word).size(), 1u) << "rows awaiting verification too";

  const wire::Record record = Received(waiting, c.word)[0];
  const std::string safeText = "Lunch \xFE now";  // the separator never travels in a field
  if (c.textInField2) {
    EXPECT_EQ(record.field(1), c.field1);
    EXPECT_EQ(record.field(2), safeText);
    // The clock has not moved since this record was sent, so its time must equal the present one.
    EXPECT_EQ(record.field(3), wire::DateTimeText(host.Now()));
  } else {
    EXPECT_EQ(record.field(1), safeText);
    EXPECT_EQ(record.field(2), "");
  }
  EXPECT_EQ(logged.size(), loggedBefore) << "nothing logged";
}

INSTANTIATE_TEST_SUITE_P(Commands, OperatorSendTest,
                         ::testing::Values(SendCase{"Popup", &SendPopupToConnections,
                                                    "popupmessage", nullptr, false},
                                           SendCase{"Message", &SendMessageToConnections, "message",
                                                    "Tovalo2 Doriradu", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovalo::doriradu::testing
