// Peers that push the server's memory: large fan-outs to absent names and phones, clients
// that stop reading, bursts right after acceptance.
#include <gtest/gtest.h>

#include "RoutingFixture.h"
#include "doriradu/core/OutputLimits.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;
constexpr std::size_t kMiB = 1024 * 1024;

class PressureTest : public RoutingTest {
 protected:
  std::vector<std::string> TextsOf(ConnectionId id) {
    std::vector<std::string> texts;
    for (const wire::Record& record : Messages(id)) texts.emplace_back(record.field(2));
    return texts;
  }
  std::size_t CountLogged(const std::string& start) {
    std::size_t n = 0;
    for (const std::string& event : Events()) n += event.rfind(start, 0) == 0;
    return n;
  }
  // The size of the "message" record Bobby gets for this text from Alice.
  static std::size_t RecordSize(const std::string& text) {
    return wire::BuildForwardedMessage("Alice", text, kWritten).size();
  }
};

// One "message" of about 1 MiB to 30,000 names nobody has: one copy of the text.
TEST_F(PressureTest, OneLargeMessageToManyAbsentNamesKeepsOneCopyOfItsText) {
  StartWithAliceAndBob();
  const std::string text(800000, 't');
  std::vector<std::string> names;
  for (int i = 0; i < 30000; ++i) names.push_back("n" + std::to_string(i));
  const std::string record = wire::BuildMessage(kWritten, text, names);
  ASSERT_LE(record.size(), kMaxRecordBytes);
  Bytes(alice, record);
  host.RunPending();

  ASSERT_EQ(queued().size(), 30000u);
  EXPECT_EQ(queued().textBytes(), text.size()) << "counted once in all";
  EXPECT_EQ(queued().textBytesFor("N29999"), text.size()) << "in full for each name";
  EXPECT_EQ(queued().at(0).text.identity(), queued().at(29999).text.identity());
  EXPECT_EQ(queued().at(29999).text, text);
}

// The byte bounds of both lists at their edges: per name 4 MiB, in all 64 MiB, a shared
// copy counted once in all.
template <typename List, typename Add>
void CheckTextBounds(List& list, Add add, typename List::AddResult nameFull,
                     typename List::AddResult allFull) {
  using Result = typename List::AddResult;
  const SharedText mib(std::string(kMiB, 'x'));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(add("Dave", mib), Result::Added);
  EXPECT_EQ(list.textBytes(), kMiB) << "one shared copy";
  EXPECT_EQ(add("dave", SharedText("1")), nameFull) << "just over 4 MiB";
  EXPECT_EQ(add("Eve", SharedText("1")), Result::Added);

  // 1 MiB + 1 byte held so far; 62 more texts of 1 MiB leave room for 1 MiB - 1.
  for (int i = 0; i < 62; ++i)
    ASSERT_EQ(add("p" + std::to_string(i / 4), SharedText(std::string(kMiB, 'y'))), Result::Added)
        << i;
  EXPECT_EQ(list.textBytes(), 63 * kMiB + 1);
  EXPECT_EQ(add("q", SharedText(std::string(kMiB - 1, 'z'))), Result::Added) << "just fits";
  EXPECT_EQ(add("q", SharedText("!")), allFull) << "just over 64 MiB";
  EXPECT_EQ(add("Frank", mib), Result::Added) << "a copy held already costs nothing";
  const std::size_t before = list.textBytes();
  list.RemoveRow(0);
  EXPECT_EQ(list.textBytes(), before) << "the copy stays while others hold it";
}

TEST(TextBoundsTest, QueuedListCountsBytesPerNameAndInAll) {
  QueuedMessages list;
  CheckTextBounds(
      list, [&](const std::string& to, const SharedText& t) { return list.Add("t", to, "a", t); },
      QueuedMessages::AddResult::RecipientTextFull, QueuedMessages::AddResult::ListTextFull);
}

TEST(TextBoundsTest, MobileQueueCountsBytesPerPhoneAndInAll) {
  MobileQueue list;
  CheckTextBounds(
      list, [&](const std::string& to, const SharedText& t) { return list.Add(to, "a", t); },
      MobileQueue::AddResult::PhoneTextFull, MobileQueue::AddResult::ListTextFull);
}

TEST(TextBoundsTest, MobileQueueHasEntryBounds) {
  MobileQueue list;
  for (std::size_t i = 0; i < MobileQueue::kMaxPerPhone; ++i)
    ASSERT_EQ(list.Add("Van", "a", "x"), MobileQueue::AddResult::Added);
  EXPECT_EQ(list.Add("VAN", "a", "x"), MobileQueue::AddResult::PhoneFull);
  list.Tick();
  for (int i = 0; i < 10; ++i) list.Tick();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.textBytes(), 0u);
  EXPECT_EQ(list.Add("VAN", "a", "x"), MobileQueue::AddResult::Added) << "emptied: room again";
}

// 200 messages of 900 KB to the one phone: at most 4 MiB kept, the rest refused and logged.
TEST_F(PressureTest, MobileQueueRefusesBeyondItsBoundWithALogLine) {
  StartWithAliceAndBob();
  const std::string text(900 * 1000, 'm');
  for (int i = 0; i < 200; ++i) {
    Send(alice, text, {"Van"});
    host.RunPending();
  }
  EXPECT_EQ(mobiles().size(), 4u);
  EXPECT_LE(mobiles().textBytes(), MobileQueue::kMaxTextPerPhone);
  EXPECT_EQ(CountLogged("Refused a message from Alice to Van: "), 196u);
  EXPECT_EQ(Received(alice, "mobilereceived").size(), 200u) << "the sender hears as before";
}

struct LimitCase {
  const char* name;
  std::size_t pendingAfterSend;
  bool dropped;
};

class HardLimit : public PressureTest, public ::testing::WithParamInterface<LimitCase> {};

// Bobby stops reading: a send that leaves more than 8 MiB unsent drops him at once.
TEST_P(HardLimit, DropsOnlyBeyondEightMiB) {
  StartWithAliceAndBob();
  const std::string text = "hello";
  host.conn(bob).pending = GetParam().pendingAfterSend - RecordSize(text);
  host.countPending = true;
  const std::size_t listsBefore = Received(alice, "userlist").size();
  Send(alice, text, {"Bobby"});
  host.RunPending();
  EXPECT_EQ(InTable(bob), !GetParam().dropped);
  EXPECT_EQ(host.conn(bob).aborted, GetParam().dropped);
  if (!GetParam().dropped) return;
  EXPECT_TRUE(Logged("Bobby has been removed from the list because " +
                     std::to_string(GetParam().pendingAfterSend) +
                     " bytes sent to him/her were not taken"));
  host.AdvanceBy(milliseconds(10));
  EXPECT_GT(Received(alice, "userlist").size(), listsBefore) << "the others hear of it";
  ASSERT_EQ(queued().CountFor("Bobby"), 1u) << "the message he never got waits for him";
  EXPECT_EQ(queued().at(0).text, text);
}

INSTANTIATE_TEST_SUITE_P(OutputLimits, HardLimit,
                         ::testing::Values(LimitCase{"JustUnder", kOutputHardLimit, false},
                                           LimitCase{"JustOver", kOutputHardLimit + 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// More than 1 MiB unsent for 60 s in a row drops the connection; reading in between restarts
// the time.
TEST_F(PressureTest, SoftLimitDropsAfterSixtySecondsInARow) {
  StartWithAliceAndBob();
  host.AdvanceSeconds(10);  // the login broadcast is out
  host.countPending = true;
  host.conn(bob).pending = kOutputSoftLimit - RecordSize("a");
  Send(alice, "a", {"Bobby"});
  host.AdvanceSeconds(61);
  EXPECT_TRUE(InTable(bob)) << "exactly 1 MiB may stay";

  Send(alice, "b", {"Bobby"});  // now just over
  host.AdvanceSeconds(59);
  EXPECT_TRUE(InTable(bob));
  host.conn(bob).pending = 10;  // he read some: the time starts again
  core->OnClientBytesWritten(bob);
  host.conn(bob).pending = kOutputSoftLimit + 1;
  Send(alice, "c", {"Bobby"});
  host.AdvanceSeconds(59);
  EXPECT_TRUE(InTable(bob));
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(bob));
  EXPECT_TRUE(host.conn(bob).aborted);
}

// Messages of which no byte reached the socket come back at the next login, oldest first,
// ahead of what was queued later; one partly sent is not sent again.
TEST_F(PressureTest, DroppedConnectionsUnsentMessagesComeAtTheNextLoginInOrderNoneTwice) {
  StartWithAliceAndBob();
  host.AdvanceSeconds(10);  // the login broadcast is out
  host.countPending = true;
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(std::to_string(i) + std::string(300000, 'b'));
    Send(alice, texts.back(), {"Bobby"});
    host.RunPending();
    if (i == 0) host.conn(bob).pending -= 10;  // the socket took the first 10 bytes of it
  }
  host.AdvanceSeconds(30);
  texts.push_back("while stuck");
  Send(alice, texts.back(), {"Bobby"});
  host.AdvanceSeconds(30);
  ASSERT_FALSE(InTable(bob)) << "over 1 MiB for 60 s";
  Send(alice, "after", {"Bobby"});
  host.RunPending();
  std::vector<std::string> expected(texts.begin() + 1, texts.end());
  expected.push_back("after");
  ASSERT_EQ(queued().CountFor("bobby"), expected.size());

  host.countPending = false;
  const ConnectionId again = Connect();
  Bytes(again, Iam("bob", "PC2"));
  host.AdvanceSeconds(10);
  EXPECT_EQ(TextsOf(again), expected);
  EXPECT_TRUE(queued().empty());
}

// Past the hard limit more is unsent than one name may queue: the rest is refused, logged once.
TEST_F(PressureTest, UnsentMessagesBeyondTheQueuedBoundsAreRefusedWithOneLogLine) {
  StartWithAliceAndBob();
  host.countPending = true;
  int sent = 0;
  for (; sent < 12 && InTable(bob); ++sent) {
    Send(alice, std::string(900000, 'b'), {"Bobby"});
    host.RunPending();
  }
  ASSERT_FALSE(InTable(bob));
  EXPECT_EQ(sent, 10);
  EXPECT_EQ(queued().CountFor("bobby"), 4u) << "4 MiB of text for one name";
  EXPECT_EQ(CountLogged("Refused 6 of the messages Bobby did not take"), 1u);
}

// A delivery of queued messages to a peer that does not read: what did not go out is
// queued again, ahead of what came meanwhile.
TEST_F(PressureTest, UnsentQueuedDeliveriesGoBackAheadOfLaterOnes) {
  StartWithAliceAndBob();
  const std::string big(900000, 'q');
  for (int i = 0; i < 3; ++i) {
    Send(alice, std::to_string(i) + big, {"Carol"});
    host.RunPending();
  }
  host.countPending = true;
  const ConnectionId carol = Connect();
  host.conn(carol).pending = kOutputHardLimit - 2000;  // stuck already
  Bytes(carol, Iam("carol", "PC3"));
  host.AdvanceBy(milliseconds(600));  // the first went out and was not taken
  EXPECT_FALSE(InTable(carol));
  Send(alice, "3 later", {"Carol"});
  host.RunPending();
  std::vector<char> order;
  for (const QueuedMessage* m = queued().NextFor("carol"); m != nullptr;
       m = queued().NextFor("carol", m->order))
    order.push_back(m->text.str()[0]);
  EXPECT_EQ(order, (std::vector<char>{'0', '1', '2', '3'}));
}

// A burst right after acceptance waits, in order, while reading stops; nothing is lost.
TEST_F(PressureTest, FourMiBBurstAfterAcceptanceIsForwardedInFullAndInOrder) {
  StartCore();
  const ConnectionId bobby = LogIn("bob", "PC2");
  const ConnectionId id = Connect();
  std::string burst = Iam("alice", "PC1");
  std::vector<std::string> texts;
  for (int i = 0; burst.size() < 4 * kMiB; ++i) {
    texts.push_back(std::to_string(i) + std::string(2000, 'z'));
    burst += wire::BuildMessage(kWritten, texts.back(), {"Bobby"});
  }
  for (std::size_t at = 0; at < burst.size(); at += 64 * 1024)
    Bytes(id, std::string_view(burst).substr(at, 64 * 1024));
  EXPECT_TRUE(host.conn(id).readingPaused) << "the rest waits in the kernel";
  host.AdvanceSeconds(5);
  EXPECT_TRUE(InTable(id));
  EXPECT_EQ(TextsOf(bobby), texts);
  EXPECT_FALSE(host.conn(id).readingPaused);
}

// Logins handled in one go get one user list between them, shared by reference.
TEST_F(PressureTest, UserListsAreSharedBetweenConnections) {
  StartCore();
  std::vector<ConnectionId> ids;
  for (const char* login : {"alice", "bob", "carol"}) {
    ids.push_back(Connect());
    Bytes(ids.back(), Iam(login, "PC"));
  }
  host.RunPending();
  for (const ConnectionId id : ids) ASSERT_EQ(host.conn(id).sharedSends, 1);
  EXPECT_EQ(host.conn(ids[0]).lastShared, host.conn(ids[2]).lastShared);
  host.AdvanceSeconds(6);  // the broadcast
  for (const ConnectionId id : ids) EXPECT_EQ(host.conn(id).sharedSends, 2);
  EXPECT_EQ(host.conn(ids[0]).lastShared, host.conn(ids[1]).lastShared);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
