/*
 * Feeds records to the client core as raw bytes and checks what it sends, shows and stores, all
 * against a fake host and its clock. A record is a run of fields split by 0xDE and closed by 0x9C,
 * and names in a list field end with 0xDF. Tests bring the core up with StartCore and Connects, or
 * with LogIn, before passing input to Bytes. The status line shows one text at a time, so
 * StatusDone must release it before the next appears. The later tests push the inbox, banners and
 * waiting messages past their limits.
 */
#include <gtest/gtest.h>

#include "ClientCoreFixture.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

// No personal list, banners 1 on 2, no beep (so messages are delivered at once), 100 ms.
constexpr const char* kNoBeep =
    "\x86"
    "1\x86"
    "2\x86"
    "False\x86"
    "100\x86";

using RecordsTest = ClientCoreTest;

TEST_F(RecordsTest, IdentifyAnsweredWithIam) {
  StartCore();
  ASSERT_EQ(host.connects.size(), 1u);
  EXPECT_EQ(host.connects[0], (std::pair<std::string, std::uint16_t>{"doriradu1", 5124}));
  Connects();
  EXPECT_TRUE(host.sent.empty());  // nothing before "identify"
  // Upper case here and lower case in the next test get the same answer, so record names match in
  // any case.
  Bytes(Rec("IDENTIFY"));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sentBytes, Rec("iam", "alice", "PC1", ""));
}

TEST_F(RecordsTest, TwoRecordsInOneReadAndOneInTwoReads) {
  StartCore();
  Connects();
  // The second record is cut after "ide", so the core has to hold those three bytes until the next
  // read completes it.
  Bytes(Rec("identify") + Rec("identify").substr(0, 3));
  EXPECT_EQ(host.Sent("iam").size(), 1u);
  Bytes(Rec("identify").substr(3));
  EXPECT_EQ(host.Sent("iam").size(), 2u);
}

TEST_F(RecordsTest, ShortAndUnknownRecordsIgnored) {
  LogIn();
  // Logging in has already sent records, so the check is that this count stays the same.
  const std::size_t before = host.sent.size();
  Bytes("\x9c");              // no fields
  Bytes("identify\xde\x9c");  // two fields
  Bytes(
      "message\xde"
      "bob\xde"
      "hi\x9c");  // three fields
  Bytes(Rec("information", "The command x was unrecognised"));
  Bytes(Rec("nonsense", "a", "b", "c"));
  EXPECT_EQ(host.sent.size(), before);
  EXPECT_TRUE(core->inbox().empty());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(exits, 0);
}

TEST_F(RecordsTest, FiveFieldsHandledByTheFirstFour) {
  StartCore();
  Connects();
  // The literal is split because a hex escape takes in every hex digit after it, and the "e" of
  // "extra" would become part of \xde.
  Bytes(
      "identify\xde\xde\xde\xde"
      "extra\x9c");
  EXPECT_EQ(host.Sent("iam").size(), 1u);
}

TEST_F(RecordsTest, RejectedShowsReasonThenExits) {
  StartCore();
  Connects();
  Bytes(Rec("rejected",
            "alice is not have a registered user name. Please contact your system administrator."));
  EXPECT_TRUE(core->state().rejected);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].caption, "Tovalo2");
  EXPECT_FALSE(notices[0].icon);
  // The exit is tied to the notice by this flag, so the reason can be read first; with no reason,
  // as in the next test, the exit is counted at once.
  EXPECT_TRUE(notices[0].exitAfter);
  // The close that follows opens no dialog.
  PeerCloses();
  EXPECT_TRUE(dialog.empty());
}

TEST_F(RecordsTest, RejectedWithoutReasonExitsAtOnce) {
  LogIn();
  Bytes(Rec("rejected"));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(core->exiting());
}

TEST_F(RecordsTest, PopupMessageShownWithIcon) {
  LogIn();
  Bytes(Rec("popupmessage", "<b>Lunch</b> is served"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "<b>Lunch</b> is served");
  EXPECT_EQ(notices[0].caption, "A message from the Tovalo2 Doriradu");
  EXPECT_TRUE(notices[0].icon);
  EXPECT_FALSE(notices[0].exitAfter);
}

TEST_F(RecordsTest, StatusRecords) {
  LogIn();
  // Without this the first text would queue, and back() would still be the connection text.
  StatusDone();  // the connection text
  const std::pair<std::string, std::string> cases[] = {
      {Rec("received", "Bob"), "Message received by Bob"},
      {Rec("mobilereceived", "Phone1"), "The message to Phone1 has been queued"},
      {Rec("mobilesent", "Phone1"), "Your message to Phone1 has now been sent"},
  };
  for (const auto& [record, text] : cases) {
    Bytes(record);
    ASSERT_FALSE(host.statusTexts.empty());
    EXPECT_EQ(host.statusTexts.back().first, text);
    // The flag is the skin's colour, which only the connection text gets.
    EXPECT_FALSE(host.statusTexts.back().second);
    StatusDone();
  }
}

TEST_F(RecordsTest, ReloadStartsTheReviverAndExits) {
  LogIn();
  Bytes(Rec("reload"));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(host.Sent("savemessages").size(), 1u);  // the closing sequence ran
}

TEST_F(RecordsTest, IncomingMessageWithoutBeep) {
  LogIn(kNoBeep);
  Bytes(Rec("message", "Bob", "hello <i>there</i>", "2026/12/16 09:00:00"));
  ASSERT_EQ(bannerTexts.size(), 1u);
  EXPECT_EQ(bannerTexts[0], "At 2026/12/16 09:00:00 from Bob; hello <i>there</i>");
  ASSERT_EQ(core->inbox().size(), 1u);
  EXPECT_EQ(core->inbox()[0].name, "Bob");
  EXPECT_EQ(core->inbox()[0].dateTime, "2026/12/16 09:00:00");
  ASSERT_EQ(host.Sent("received").size(), 1u);
  // The third field names the sender being answered. The second is "Alice", although "iam" gave
  // "alice".
  EXPECT_EQ(host.Sent("received")[0].fields,
            (std::vector<std::string>{"received", "Alice", "Bob", ""}));
  EXPECT_TRUE(host.tones.empty());
}

TEST_F(RecordsTest, SendWhileNotConnectedWarnsWithTheState) {
  StartCore();
  host.state = SocketState::Connecting;
  EXPECT_FALSE(core->SendRecord("stillhere"));
  EXPECT_TRUE(host.sent.empty());
  // Nothing has used the status line before this, so the warning shows without waiting. It ends
  // with the numeric socket state, 6 for Connecting.
  ASSERT_EQ(host.statusTexts.size(), 1u);
  EXPECT_EQ(host.statusTexts[0].first, "Warning! Socket not connected, state=6");
}

TEST_F(RecordsTest, FramingBytesInFieldsReplaced) {
  LogIn();
  host.sent.clear();
  core->SendRecord("message", "d",
                   "a\xde"
                   "b\x9c"
                   "c",
                   "bob\x83");
  ASSERT_EQ(host.sent.size(), 1u);
  // Left as it was, 0xDE would add a fifth field and 0x9C would end the record early. Only the
  // field count is checked, not what replaces the bytes.
  EXPECT_EQ(host.sent[0].fields.size(), 4u);
}

TEST_F(RecordsTest, OverlongRecordSkippedWithStatusAndReadingGoesOn) {
  LogIn();
  StatusDone();
  // The limit is passed before the closing 0x9C arrives, so the core must drop bytes up to that
  // mark and then read normally again.
  std::string huge = "userlist\xde";
  huge.append(kMaxRecordBytes + 10, 'x');
  huge += '\x9c';
  // Arrives in pieces, as a socket gives it.
  for (std::size_t at = 0; at < huge.size(); at += 1 << 20)
    Bytes(std::string_view(huge).substr(at, 1 << 20));
  // This text queues behind the one about the overlong record, so back() changes only after
  // StatusDone.
  Bytes(Rec("received", "Bob"));
  ASSERT_GE(host.statusTexts.size(), 1u);
  EXPECT_NE(host.statusTexts.back().first.find("16 MiB"), std::string::npos);
  StatusDone();
  EXPECT_EQ(host.statusTexts.back().first, "Message received by Bob");
}

TEST_F(RecordsTest, RecordJustUnderTheLimitTaken) {
  LogIn();
  // Long names, so the list is near the limit without a million entries.
  const std::string padding(1000, 'n');
  std::string names;
  // An entry adds at most 1009 bytes: 1000 of padding, up to 8 digits and the 0xDF. The margin of
  // 1100 therefore keeps the list under the limit with room for the other fields. The growing size
  // makes each name different.
  while (names.size() + 1100 < kMaxRecordBytes)
    names += padding + std::to_string(names.size()) + '\xdf';
  Bytes(Rec("userlist", "", names, ""));
  // At 1002 to 1009 bytes an entry, 16 MiB holds about 16,600 names.
  EXPECT_GT(core->userList().size(), 16000u);
}

}  // namespace
}  // namespace tovalo::client::testing

namespace tovalo::client::testing {
namespace {

using LimitsTest = ClientCoreTest;

TEST_F(LimitsTest, InboxAndBannersKeepTheNewestAtTheirBounds) {
  LogIn(kNoBeep);
  std::string burst;
  for (std::size_t i = 0; i < kMaxInboxEntries + 5; ++i)
    burst += Rec("message", "Bob", "m" + std::to_string(i), "t");
  Bytes(burst);
  ASSERT_EQ(core->inbox().size(), kMaxInboxEntries);
  // Five messages too many push out m0 to m4.
  EXPECT_EQ(core->inbox().front().text, "m5");
  EXPECT_EQ(core->inbox().back().text, "m" + std::to_string(kMaxInboxEntries + 4));
  ASSERT_EQ(core->banners().size(), kMaxBanners);
  EXPECT_NE(core->banners().back().find("m" + std::to_string(kMaxInboxEntries + 4)),
            std::string::npos);
  EXPECT_EQ(host.Sent("received").size(), kMaxInboxEntries + 5);  // every one is answered
}

// A sender of many long messages: the inbox and the waiting banners keep the newest within
// their byte bounds, and every message is still answered.
TEST_F(LimitsTest, LongMessagesKeepTheInboxAndTheBannersWithinTheirBytes) {
  LogIn(kNoBeep);
  const std::string big(1024u * 1024u, 'x');
  // Six more than would fit by text alone, so the byte bound has to drop some.
  const std::size_t count = kMaxInboxBytes / big.size() + 6;
  for (std::size_t i = 0; i < count; ++i)
    Bytes(Rec("message", "Bob", big + std::to_string(i), "t"));
  std::size_t bytes = 0;
  for (const MessageEntry& e : core->inbox()) bytes += e.text.size() + e.name.size() + 1;
  EXPECT_LE(bytes, kMaxInboxBytes);
  // The number and sender make each entry slightly over 1 MiB, so one fewer fits: a bound of 8 MiB
  // would hold 7.
  EXPECT_GE(core->inbox().size(), kMaxInboxBytes / big.size() - 1);
  EXPECT_EQ(core->inbox().back().text, big + std::to_string(count - 1));
  std::size_t waiting = 0;
  for (const std::string& text : core->banners().waiting()) waiting += text.size();
  EXPECT_LE(waiting, kMaxWaitingBannerBytes);
  EXPECT_EQ(host.Sent("received").size(), count);
}

TEST_F(LimitsTest, MessagesWaitingBehindTheTonesAreBounded) {
  // The default settings play tones, so messages queue instead of being delivered at once.
  LogIn();
  std::string burst;
  for (std::size_t i = 0; i < kMaxWaitingMessages + 10; ++i)
    burst += Rec("message", "Bob", "w" + std::to_string(i), "t");
  Bytes(burst);
  EXPECT_EQ(core->waitingMessages(), kMaxWaitingMessages);
  // Ten over the bound sends w0 to w9 straight to the inbox while w10 onwards wait.
  EXPECT_EQ(core->inbox().size(), 10u);  // the oldest went in without their tones
  EXPECT_EQ(core->inbox().front().text, "w0");
  // Tones hold each message for 240 ms, so 600 seconds is enough for 2,500 of them.
  host.AdvanceSeconds(600);
  ASSERT_EQ(core->inbox().size(), kMaxWaitingMessages + 10);  // none lost, in order
  EXPECT_EQ(core->inbox().back().text, "w" + std::to_string(kMaxWaitingMessages + 9));
}

// A flood of 1 MiB messages while the tones play: the waiting ones stay within their bytes
// (the oldest skip their tones and go to the inbox), none is lost, every one is answered.
TEST_F(LimitsTest, MessagesWaitingBehindTheTonesAreBoundedInBytes) {
  LogIn();
  const std::string big(1024u * 1024u, 'x');
  const std::size_t count = kMaxWaitingMessageBytes / big.size() + 10;
  for (std::size_t i = 0; i < count; ++i) {
    Bytes(Rec("message", "Bob", big + std::to_string(i), "t"));
    // Checked after each arrival, since a brief overshoot would not show at the end.
    ASSERT_LE(core->waitingMessageBytes(), kMaxWaitingMessageBytes) << i;
  }
  EXPECT_GT(core->waitingMessages(), 1u);
  EXPECT_FALSE(core->inbox().empty());
  // A receipt goes out on delivery, not on arrival, so messages still waiting have none yet.
  EXPECT_EQ(host.Sent("received").size(), count - core->waitingMessages());
  host.AdvanceSeconds(600);
  EXPECT_EQ(core->waitingMessages(), 0u);
  EXPECT_EQ(core->waitingMessageBytes(), 0u);
  EXPECT_EQ(host.Sent("received").size(), count);
  // The inbox keeps the newest within its own bound, in the order they came.
  EXPECT_EQ(core->inbox().back().text, big + std::to_string(count - 1));
  // Holds only while kMaxInboxBytes has room for the whole flood, which is about 10 MiB more than
  // kMaxWaitingMessageBytes.
  EXPECT_EQ(core->inbox().size(), count);
}

}  // namespace
}  // namespace tovalo::client::testing
