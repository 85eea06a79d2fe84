// "message", "received" and unknown words from a validated client.
#include <gtest/gtest.h>

#include "RoutingFixture.h"
#include "common/wire/Separators.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// Feeds records from connected clients into a core on a fake host and checks what the other
// clients receive, what is queued and what is logged. The first recipient of a message is handled
// while its bytes arrive; the later ones wait for the host's pending events, so a test that names
// several recipients calls host.RunPending() before it looks at the later ones. Mark() sets the
// point from which EventsSinceMark() reports, which keeps the lines of the start and the logins
// out of exact comparisons.
TEST_F(RoutingTest, ForwardsToTheConnectedRecipientAndQueuesForTheOther) {
  StartWithAliceAndBob();
  Mark();
  Send(alice, "Lunch?", {"bobby", "Carol"});

  const auto got = Messages(bob);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].field(1), "Alice");
  EXPECT_EQ(got[0].field(2), "Lunch?");
  EXPECT_EQ(got[0].field(3), kWritten) << "the sender's own time";
  EXPECT_TRUE(queued().empty()) << "pending events are handled before the next recipient";

  host.RunPending();
  ASSERT_EQ(queued().size(), 1u);
  const QueuedMessage& entry = queued().at(0);
  EXPECT_EQ(entry.time, kWritten);
  EXPECT_EQ(entry.to, "Carol");
  EXPECT_EQ(entry.from, "Alice");
  EXPECT_EQ(entry.text, "Lunch?");
  EXPECT_EQ(EventsSinceMark(),
            (std::vector<std::string>{"Forwarding message from Alice to bobby",
                                      "Forwarding message from Alice to Carol"}));
}

TEST_F(RoutingTest, LaterRecordsOfTheSenderWaitForThePendingEvents) {
  StartWithAliceAndBob();
  // Both records arrive in one piece, so the second is already at hand when the first is handled.
  // It still has to wait: Bobby has one message before RunPending() and two after it.
  Bytes(alice, wire::BuildMessage(kWritten, "one", {"Bobby"}) +
                   wire::BuildMessage(kWritten, "two", {"Bobby"}));
  ASSERT_EQ(Messages(bob).size(), 1u);
  host.RunPending();
  ASSERT_EQ(Messages(bob).size(), 2u);
  EXPECT_EQ(Messages(bob)[1].field(2), "two");
}

TEST_F(RoutingTest, MobileTestComesFirstAndEachPhoneIsConfirmed) {
  // This user's alias is also the name of a phone, so the recipient "VAN" could match either of
  // them.
  WriteConfig(std::string(kStandardConfig) + "\r\n[vanuser]\r\nAlias=Van");
  StartCore();
  alice = LogIn("alice", "PC1");
  const ConnectionId vanUser = LogIn("vanuser", "PC3");
  bob = LogIn("bob", "PC2");

  Send(alice, "On my way", {"VAN", "Bobby", "boss PHONE"});
  host.RunPending();

  const auto confirmations = Received(alice, "mobilereceived");
  ASSERT_EQ(confirmations.size(), 2u);
  EXPECT_EQ(confirmations[0].field(1), "VAN") << "the name as the sender wrote it";
  EXPECT_EQ(confirmations[1].field(1), "boss PHONE");
  EXPECT_TRUE(Messages(vanUser).empty()) << "a name that is a phone and a user is a phone";
  // Bobby stands between the two phones in the list: a phone neither ends the routing nor changes
  // how the next name is treated.
  EXPECT_EQ(Messages(bob).size(), 1u);
  ASSERT_EQ(mobiles().size(), 2u);
  EXPECT_EQ(mobiles().at(0).to, "VAN");
  EXPECT_EQ(mobiles().at(0).from, "Alice");
  EXPECT_EQ(mobiles().at(0).text, "On my way");
  EXPECT_EQ(mobiles().at(1).to, "boss PHONE");
  EXPECT_TRUE(Logged("Forwarding message from Alice to VAN"));
  EXPECT_TRUE(queued().empty());
}

TEST_F(RoutingTest, RecipientListsThatNameNobodyDoNothing) {
  StartWithAliceAndBob();
  Mark();
  for (const std::string& field : {std::string(), std::string("Bobby")}) {
    Bytes(alice, wire::BuildRecord("message", kWritten, "text", field));
    host.RunPending();
  }
  EXPECT_TRUE(Messages(bob).empty()) << "a name without its 0x83 is not a recipient";
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(EventsSinceMark().empty());
}

TEST_F(RoutingTest, UnknownNameIsQueuedAsWrittenAndStays) {
  StartWithAliceAndBob();
  Send(alice, "hello", {"Nobody At All"});
  // Two minutes of timers get the chance to run; none of them may drop or rename an entry for a
  // name that no user has.
  host.AdvanceSeconds(120);
  ASSERT_EQ(queued().size(), 1u);
  EXPECT_EQ(queued().at(0).to, "Nobody At All");
}

TEST_F(RoutingTest, ForwardToAConnectionThatJustWentIsQueued) {
  StartWithAliceAndBob();
  host.PeerCloses(bob);  // the core has not heard of it yet
  // No RunPending() is needed here: Bobby is the first recipient, so the failed forward has become
  // a queue entry by the time Send returns.
  Send(alice, "still there?", {"Bobby"});
  ASSERT_EQ(queued().size(), 1u);
  EXPECT_EQ(queued().at(0).to, "Bobby");
  EXPECT_EQ(queued().at(0).text, "still there?");
}

TEST_F(RoutingTest, RecipientsAfterTheSenderLeftAreStillRouted) {
  StartWithAliceAndBob();
  Send(alice, "bye", {"Bobby", "Carol"});
  // Carol's turn is still pending when Alice's connection goes, so routing the rest of the list
  // must not depend on that connection.
  PeerCloses(alice);
  host.RunPending();
  ASSERT_EQ(queued().size(), 1u);
  EXPECT_EQ(queued().at(0).to, "Carol");
}

TEST_F(RoutingTest, QueueForOneNameIsBounded) {
  StartWithAliceAndBob();
  // The "<=" sends one message more than the bound. With 1000 allowed, i runs from 0 to 1000,
  // which makes 1001 messages, and one is refused.
  for (std::size_t i = 0; i <= QueuedMessages::kMaxPerRecipient; ++i)
    Send(alice, "spam " + std::to_string(i), {"ghost"});
  Send(alice, "fine", {"Carol"});
  // Asked in another letter case than the messages were sent with: the bound belongs to the name,
  // however it is written.
  EXPECT_EQ(queued().CountFor("GHOST"), QueuedMessages::kMaxPerRecipient);
  EXPECT_EQ(queued().CountFor("carol"), 1u) << "other names are not affected";
  EXPECT_TRUE(
      Logged("Refused a message from Alice to ghost: 1000 messages are queued for that "
             "name already"));
}

TEST_F(RoutingTest, ReceiptGoesToTheSenderWithTheReceiversAlias) {
  StartWithAliceAndBob();
  Mark();
  // Neither the false name in field 1 nor the "x" at the end may reach Alice; she gets Bobby's
  // alias and two empty fields.
  Bytes(bob, wire::BuildRecord("received", "someone else", "ALICE", "x"));
  // The command word counts in capitals too. With Carol away the receipt is logged and nobody
  // receives it.
  Bytes(bob, wire::BuildRecord("RECEIVED", "Bobby", "Carol", ""));  // not connected

  const auto receipts = Received(alice, "received");
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].field(1), "Bobby") << "the connection's alias, not field 1";
  EXPECT_EQ(receipts[0].field(2), "");
  EXPECT_EQ(receipts[0].field(3), "");
  EXPECT_EQ(EventsSinceMark(),
            (std::vector<std::string>{"Forwarding a message receipt from Bobby to ALICE",
                                      "Forwarding a message receipt from Bobby to Carol"}));
}

TEST_F(RoutingTest, UnknownWordsAreAnsweredWithInformation) {
  StartWithAliceAndBob();
  // "information" is the word the core answers with; coming from a client it is as unknown as
  // "Hello".
  for (const char* word : {"information", "Hello"}) {
    Bytes(alice, wire::BuildRecord(word, "a", "b", "c"));
  }
  const auto answers = Received(alice, "information");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].field(1), "The command information was unrecognised");
  EXPECT_EQ(answers[1].field(1), "The command Hello was unrecognised");
}

TEST_F(RoutingTest, MessageBeforeLoginIsIgnored) {
  StartCore();
  bob = LogIn("bob", "PC2");
  const ConnectionId stranger = Connect();
  Send(stranger, "hi", {"Bobby"});
  host.RunPending();
  EXPECT_TRUE(Messages(bob).empty());
  EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace tovalo::doriradu::testing
