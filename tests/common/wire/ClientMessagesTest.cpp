/*
 * Pins the client records in both directions. One table compares each builder's output with a
 * record spelled out by hand through Rec, Join and Marked; the round trips then send built records
 * through Receive and read them back with the matching parser. The remaining tests feed the
 * parsers fields and records that the builders would not make: missing pieces, stray separators
 * and short records. Join puts the separator between items only, while Marked also puts one after
 * the last, and much of what is checked here hangs on that difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireTestBytes.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {
namespace {

using test::Join;
using test::Marked;
using test::Rec;
using test::Receive;
using Names = std::vector<std::string>;

// The built bytes are already finished when a case is stored, so the builders run while the table
// is set up and the test body only compares.
struct BuilderCase {
  const char* name;
  std::string built;
  std::string expected;
};

class Builders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(Builders, SpellTheRecordExactly) { EXPECT_EQ(GetParam().built, GetParam().expected); }

// The accepted record packs settings, messages and the beep word into one field with separators
// between them and none at the end, so two empty blobs without beep still give two separators and
// "False". Lists instead carry a mark after each name, and an empty list, like the mobiles in
// UserList, is an empty field. The case name becomes part of the test name, so it must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ClientMessages, Builders,
    ::testing::Values(
        BuilderCase{"Identify", BuildIdentify(), Rec({"identify", "", "", ""})},
        BuilderCase{
            "AcceptedWithBeep", BuildAccepted("set", "msgs", true, "Bobby"),
            Rec({"accepted", Join({"set", "msgs", "True"}, kAcceptedSeparator), "Bobby", ""})},
        BuilderCase{"AcceptedEmptyBlobsNoBeep", BuildAccepted("", "", false, "A"),
                    Rec({"accepted", Join({"", "", "False"}, kAcceptedSeparator), "A", ""})},
        BuilderCase{"Rejected", BuildRejected("why"), Rec({"rejected", "why", "", ""})},
        BuilderCase{"RejectedEmpty", BuildRejected(), Rec({"rejected", "", "", ""})},
        BuilderCase{"UserList", BuildUserList({"Ann", "Awaiting verification"}, {"Ann", "Bob"}, {}),
                    Rec({"userlist", Marked({"Ann", "Awaiting verification"}, kUserListMark),
                         Marked({"Ann", "Bob"}, kUserListMark), ""})},
        BuilderCase{"ForwardedMessage", BuildForwardedMessage("Ann", "hi", "2001/12/14 09:05:03"),
                    Rec({"message", "Ann", "hi", "2001/12/14 09:05:03"})},
        BuilderCase{"Receipt", BuildReceipt("Bob"), Rec({"received", "Bob", "", ""})},
        BuilderCase{"MobileReceived", BuildMobileReceived("Van"),
                    Rec({"mobilereceived", "Van", "", ""})},
        BuilderCase{"PopupMessage", BuildPopupMessage("Lunch"),
                    Rec({"popupmessage", "Lunch", "", ""})},
        BuilderCase{"Information", BuildInformation("FooBar"),
                    Rec({"information", "The command FooBar was unrecognised", "", ""})},
        BuilderCase{"Iam", BuildIam("bob", "WS-7"), Rec({"iam", "bob", "WS-7", ""})},
        BuilderCase{"StillHere", BuildStillHere(), Rec({"stillhere", "", "", ""})},
        BuilderCase{
            "Message", BuildMessage("2001/12/14 09:05", "hi", {"Bob", "Van"}),
            Rec({"message", "2001/12/14 09:05", "hi", Marked({"Bob", "Van"}, kRecipientMark)})},
        BuilderCase{"Received", BuildReceived("Bob", "Ann"), Rec({"received", "Bob", "Ann", ""})},
        BuilderCase{"SaveSettings", BuildSaveSettings("bob", "blob"),
                    Rec({"savesettings", "bob", "blob", ""})},
        BuilderCase{"SaveMessages", BuildSaveMessages("bob", "blob"),
                    Rec({"savemessages", "bob", "blob", ""})}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts are compared byte for byte, so they are fixed as they stand, down to a single word or
// full stop.
TEST(RejectionTexts, ExactWording) {
  EXPECT_EQ(NotRegisteredText("jdoe"),
            "jdoe is not have a registered user name. Please contact your system administrator.");
  EXPECT_EQ(AlreadyLoggedInText("RECEPTION"),
            "Your user name is already logged in on RECEPTION. You cannot run Tovalo2 using the "
            "same user name from different workstations. Press OK to exit Tovalo2.");
  EXPECT_EQ(InvalidWorkstationText(),
            "This is not a valid workstation to run Tovalo2 from. Please contact your system "
            "administrator.");
  EXPECT_EQ(kOperatorSenderName, "Tovalo2 Doriradu");
}

TEST(ClientMessages, RoundTrips) {
  const Iam iam = ParseIam(Receive(BuildIam("bob", "WS-7")));
  EXPECT_EQ(iam.login, "bob");
  EXPECT_EQ(iam.workstation, "WS-7");

  // The empty name in the middle must survive: this reader keeps empty items and does not stop at
  // them.
  const SentMessage sent = ParseMessage(Receive(BuildMessage("d", "text", {"Bob", "", "Van"})));
  EXPECT_EQ(sent.dateTime, "d");
  EXPECT_EQ(sent.text, "text");
  // The extra parentheses keep the macro from taking the commas inside the braces as further
  // arguments.
  EXPECT_EQ(sent.recipients, (Names{"Bob", "", "Van"}));

  const Receipt receipt = ParseReceived(Receive(BuildReceived("Bob", "Ann")));
  EXPECT_EQ(receipt.receiverAlias, "Bob");
  EXPECT_EQ(receipt.senderAlias, "Ann");

  const SavedBlob saved = ParseSavedBlob(Receive(BuildSaveMessages("bob", "m1")));
  EXPECT_EQ(saved.login, "bob");
  EXPECT_EQ(saved.blob, "m1");

  // The three lists differ, so a parser that swapped two fields would be caught.
  const UserList list = ParseUserList(Receive(BuildUserList({"A"}, {"A", "B"}, {"Van"})));
  EXPECT_EQ(list.connected, Names{"A"});
  EXPECT_EQ(list.allUsers, (Names{"A", "B"}));
  EXPECT_EQ(list.mobiles, Names{"Van"});

  const ForwardedMessage fwd =
      ParseForwardedMessage(Receive(BuildForwardedMessage("Ann", "hi", "t")));
  EXPECT_EQ(fwd.senderAlias, "Ann");
  EXPECT_EQ(fwd.text, "hi");
  EXPECT_EQ(fwd.dateTime, "t");
}

// A name counts only once its mark has arrived: "Bob", mark, "Van" gives Bob alone, and "Bob"
// without a mark gives no name at all.
TEST(ParseRecipients, TextAfterTheLastMarkIsLost) {
  EXPECT_EQ(ParseRecipients(Join({"Bob", "Van"}, kRecipientMark)), Names{"Bob"});
  EXPECT_EQ(ParseRecipients("Bob"), Names{});
  EXPECT_EQ(ParseRecipients(""), Names{});
}

TEST(ParseUserList, EmptyListsAndMissingFields) {
  const UserList empty = ParseUserList(Receive(BuildUserList({}, {}, {})));
  EXPECT_TRUE(empty.connected.empty() && empty.allUsers.empty() && empty.mobiles.empty());
  // Only the first list is present here; the fields that never came must read as empty lists.
  const UserList shortRecord =
      ParseUserList(Receive(Rec({"userlist", Marked({"A"}, kUserListMark)})));
  EXPECT_EQ(shortRecord.connected, Names{"A"});
  EXPECT_TRUE(shortRecord.allUsers.empty() && shortRecord.mobiles.empty());
}

// The raw field to be split, followed by the three values expected from it.
struct AcceptedCase {
  const char* name;
  std::string field1;
  std::string settings, messages;
  bool beep;
};

class AcceptedReading : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedReading, SplitsSettingsMessagesAndBeep) {
  const Accepted got = ParseAccepted(Receive(Rec({"accepted", GetParam().field1, "Bobby", ""})));
  EXPECT_EQ(got.settings, GetParam().settings);
  EXPECT_EQ(got.messages, GetParam().messages);
  EXPECT_EQ(got.beep, GetParam().beep);
  EXPECT_EQ(got.alias, "Bobby");
}

const char kA4 = kAcceptedSeparator;

// The first separator ends the settings, and with three or more pieces the last one is the beep
// word, everything between being messages: s, m1, m2, True gives settings "s", messages "m1" and
// "m2" with their separator, and beep on. With two pieces the second is messages and beep stays
// off. The word True counts in any letter case, other text such as "yes" as off.
INSTANTIATE_TEST_SUITE_P(
    ClientMessages, AcceptedReading,
    ::testing::Values(AcceptedCase{"Plain", Join({"s", "m", "True"}, kA4), "s", "m", true},
                      AcceptedCase{"BeepOff", Join({"s", "m", "False"}, kA4), "s", "m", false},
                      AcceptedCase{"BeepAnyCase", Join({"", "", "TRUE"}, kA4), "", "", true},
                      AcceptedCase{"BeepGarbage", Join({"", "", "yes"}, kA4), "", "", false},
                      AcceptedCase{"StraySeparatorStaysInMessages",
                                   Join({"s", "m1", "m2", "True"}, kA4), "s",
                                   Join({"m1", "m2"}, kA4), true},
                      AcceptedCase{"OnlySettings", "s", "s", "", false},
                      AcceptedCase{"NoBeepPiece", Join({"s", "m"}, kA4), "s", "m", false},
                      AcceptedCase{"Empty", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both blobs carry separators of their own, which must come through untouched. That works as long
// as the settings hold no kAcceptedSeparator, since the first one ends them.
TEST(ClientMessages, RoundTripOfAcceptedKeepsBlobsWhole) {
  const std::string settings = Marked({"Ann", "Bob"}, kRecipientMark) + kSettingsSeparator + "8";
  const std::string messages = std::string("d") + kMessagePieceEnd + "t" + kMessageEnd;
  const Accepted got = ParseAccepted(Receive(BuildAccepted(settings, messages, true, "Bob")));
  EXPECT_EQ(got.settings, settings);
  EXPECT_EQ(got.messages, messages);
  EXPECT_TRUE(got.beep);
  EXPECT_EQ(got.alias, "Bob");
}

TEST(ClientMessages, ReadersToleratePartialRecords) {
  // Filled by hand, without Receive, so the parsers meet a field list that ends before the
  // positions they read; the last check goes further, with no fields at all.
  Record bare;
  bare.fields = {"message"};
  EXPECT_TRUE(ParseMessage(bare).recipients.empty());
  EXPECT_EQ(ParseIam(bare).login, "");
  EXPECT_FALSE(ParseAccepted(Record{}).beep);
}

}  // namespace
}  // namespace tovalo::wire
