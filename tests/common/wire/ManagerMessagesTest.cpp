/*
 * Pins the manager's records: the directory dump sent to it, the settings upload it sends back,
 * and the smaller password and user list records. The dump is tested as text first, piece by
 * piece, and then through a whole accepted record. The upload is followed from single lines to a
 * body, from the body to a record, and back through CutUploadBody and SplitUploadLines. The cut
 * goes by byte position and not by separators, so several tests fix the exact number of bytes it
 * drops at each end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireTestBytes.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {
namespace {

using test::Join;
using test::Marked;
using test::Rec;
using test::Receive;
using Names = std::vector<std::string>;

// A line has separators between its fields and no ending; the body adds the line separators.
std::string Line(const Names& fields) { return Join(fields, kFieldSeparator); }

// The settings piece as the Doriradu sends it: seven items, each with its item mark.
std::string SettingsPiece(const std::string& limiting, const std::string& port,
                          const std::string& beep) {
  // Readers go by position, so the empty items must stay: limiting is item 0, the port item 1, the
  // "0" item 4 and the beep item 6.
  return Marked({limiting, port, "", "", "0", "", beep}, kItemMark);
}

DirectoryDump SampleDump() {
  DirectoryDump dump;
  // Bob's alias differs from his login in more than case, so a mix-up of the two columns shows.
  dump.users = {{"ann", "Ann", "No"}, {"bob", "Bobby", "Yes"}};
  dump.connected = {"Ann", "Awaiting verification"};
  dump.workstations = {"WS1", "WS2"};
  dump.settings = MakeDumpSettings(true, "5124", false);
  return dump;
}

// The five list pieces are empty and leave only their separators; the settings piece follows with
// a sixth.
TEST(DirectoryDump, EmptyDirectoryBeginsWithFiveLineSeparators) {
  DirectoryDump dump;
  dump.settings = MakeDumpSettings(false, "5124", true);
  const std::string expected =
      std::string(5, kLineSeparator) + SettingsPiece("False", "5124", "True") + kLineSeparator;
  EXPECT_EQ(BuildDirectoryDump(dump), expected);
  EXPECT_EQ(ParseDirectoryDump(expected), dump);
}

// Users travel by column, not by row: all logins, then all aliases, then all flags, and the same
// index in each list makes one user.
TEST(DirectoryDump, BuildsSixPiecesInOrder) {
  const std::string expected = Marked(
      {Marked({"ann", "bob"}, kNameMark), Marked({"Ann", "Bobby"}, kNameMark),
       Marked({"No", "Yes"}, kNameMark), Marked({"Ann", "Awaiting verification"}, kConnectedMark),
       Marked({"WS1", "WS2"}, kItemMark), SettingsPiece("True", "5124", "False")},
      kLineSeparator);
  EXPECT_EQ(BuildDirectoryDump(SampleDump()), expected);
}

TEST(DirectoryDump, RoundTripThroughTheAcceptedRecord) {
  const DirectoryDump dump = SampleDump();
  const DirectoryDump got = ParseManagerAccepted(Receive(BuildManagerAccepted(dump)));
  EXPECT_EQ(got, dump);
  EXPECT_TRUE(got.workstationLimiting());
  EXPECT_FALSE(got.globalBeep());
  EXPECT_EQ(got.clientPort(), "5124");
}

// Because rows are joined by index, the aliases must be read with their empty items kept. If the
// empty one were dropped, "Bobby" would move up to ann.
TEST(DirectoryDump, AnEmptyAliasDoesNotShiftTheRowsAfterIt) {
  DirectoryDump dump = SampleDump();
  dump.users = {{"ann", "", "Yes"}, {"bob", "Bobby", "No"}, {"cy", "Cy", "Yes"}};
  EXPECT_EQ(ParseDirectoryDump(BuildDirectoryDump(dump)).users, dump.users);
}

// The login column sets the number of users, and an empty login ends it: ann, empty, cy gives ann
// alone, though the later rows are in the text.
TEST(DirectoryDump, UsersEndAtTheFirstEmptyLogin) {
  DirectoryDump dump = SampleDump();
  dump.users = {{"ann", "Ann", "No"}, {"", "Ghost", "No"}, {"cy", "Cy", "Yes"}};
  const std::vector<DumpUser> got = ParseDirectoryDump(BuildDirectoryDump(dump)).users;
  EXPECT_EQ(got, (std::vector<DumpUser>{{"ann", "Ann", "No"}}));
}

// Two logins with one alias and no flags still give two users, the gaps filled with empty strings.
TEST(DirectoryDump, FewerAliasesOrFlagsThanLoginsReadAsEmpty) {
  const std::string text =
      Marked({Marked({"ann", "bob"}, kNameMark), Marked({"Ann"}, kNameMark), "", "", "", ""},
             kLineSeparator);
  const std::vector<DumpUser> got = ParseDirectoryDump(text).users;
  EXPECT_EQ(got, (std::vector<DumpUser>{{"ann", "Ann", ""}, {"bob", "", ""}}));
}

TEST(DirectoryDump, SettingsItemsAreReadByPosition) {
  const std::string settings = Marked({"True", "6000", "", "", "0", "", "True"}, kItemMark);
  // The settings text has no closing line separator here, and it is read all the same.
  const DirectoryDump got = ParseDirectoryDump(std::string(5, kLineSeparator) + settings);
  EXPECT_EQ(got.clientPort(), "6000");
  EXPECT_TRUE(got.globalBeep());
  EXPECT_EQ(got.settings[kSmsComPortItem], "0");
}

// The users are left unchecked because some of these texts, such as "ann" with its mark, may still
// hold a login. The other parts must come out empty instead of failing.
TEST(DirectoryDump, TruncatedOrGarbageTextGivesEmptyParts) {
  for (const std::string& text : {std::string(), std::string("ann"), std::string(2, kLineSeparator),
                                  std::string(20, kItemMark), Marked({"ann"}, kNameMark)}) {
    const DirectoryDump got = ParseDirectoryDump(text);
    EXPECT_TRUE(got.connected.empty());
    EXPECT_TRUE(got.workstations.empty());
    EXPECT_FALSE(got.workstationLimiting());
    EXPECT_EQ(got.clientPort(), "");
  }
}

// Arguments left out become empty fields, so a line has four fields even when only its command is
// given.
TEST(SettingLines, BuildLineJoinsFourFieldsWithoutTerminator) {
  EXPECT_EQ(BuildLine(setting::kAddUser, "bob", "Bobby", "No"),
            Line({"adduser", "bob", "Bobby", "No"}));
  EXPECT_EQ(BuildLine(setting::kSmsComPort), Line({"smscomport", "", "", ""}));
}

// These lines match kUpload below, in the order the body holds them; change the two together.
// "GlobalBeep" keeps its capitals, as the comparison is byte for byte.
const Names kFixedLines = {Line({"workstationlimiting", "True", "", ""}),
                           Line({"serverport", "5124", "", ""}),
                           Line({"GlobalBeep", "False", "", ""}),
                           Line({"smsphonenumber", "", "", ""}), Line({"smscomport", "", "", ""})};

const UploadSettings kUpload{true, "5124", false};

TEST(UploadBody, WithNoQueuedEditsHoldsExactlyTheFiveLines) {
  EXPECT_EQ(BuildUploadBody({}, kUpload), Marked(kFixedLines, kLineSeparator));
}

// Adding and then removing the same workstation gives a result that depends on order, so a builder
// that sorted or merged the edits would fail.
TEST(UploadBody, QueuedLinesComeFirstInEditOrder) {
  const Names queued = {BuildLine(setting::kAddWorkstation, "WS9"),
                        BuildLine(setting::kRemoveWorkstation, "WS9")};
  Names all = queued;
  all.insert(all.end(), kFixedLines.begin(), kFixedLines.end());
  EXPECT_EQ(BuildUploadBody(queued, kUpload), Marked(all, kLineSeparator));
}

TEST(UploadRecord, IsTheCommandTheBodyAndTwoEmptyFields) {
  const std::string body = BuildUploadBody({}, kUpload);
  EXPECT_EQ(BuildUploadRecord(body), Rec({"Herecomesettings", body, "", ""}));
}

TEST(UploadRecord, RoundTripAppliesLinesInOrder) {
  const Names queued = {BuildLine(setting::kAddUser, "cy", "Cy", "No"),
                        BuildLine(setting::kAddWorkstation, "WS9"),
                        BuildLine(setting::kRemoveWorkstation, "WS9")};
  const Record record = Receive(BuildUploadRecord(BuildUploadBody(queued, kUpload)));
  ASSERT_TRUE(record.isCommand(kHereComeSettingsLower));
  const std::vector<SettingLine> lines = SplitUploadLines(CutUploadBody(record.raw));
  // Three queued lines and the five fixed ones. The cut has already taken off the body's last line
  // separator, so no empty ninth line appears.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], (SettingLine{"adduser", "cy", "Cy", "No"}));
  EXPECT_EQ(lines[1], (SettingLine{"addworkstation", "WS9", "", ""}));
  EXPECT_EQ(lines[2], (SettingLine{"removeworkstation", "WS9", "", ""}));
  EXPECT_EQ(lines[3], (SettingLine{"workstationlimiting", "True", "", ""}));
  EXPECT_EQ(lines[4], (SettingLine{"serverport", "5124", "", ""}));
  EXPECT_EQ(lines[5], (SettingLine{"GlobalBeep", "False", "", ""}));
  EXPECT_EQ(lines[7], (SettingLine{"smscomport", "", "", ""}));
}

class UploadCut : public ::testing::TestWithParam<const char*> {};

// The command matches in any letter case, and the body is found by counting bytes, so the spelling
// does not move it. What comes back lacks only the final line separator.
TEST_P(UploadCut, OnlyTheLengthOfTheCommandWordMatters) {
  const std::string body = BuildUploadBody({BuildLine(setting::kChangePassword, "pw")}, kUpload);
  const std::string sent = Rec({GetParam(), body, "", ""});
  const Record record = Receive(sent);
  EXPECT_TRUE(record.isCommand(kHereComeSettingsLower));
  EXPECT_EQ(CutUploadBody(record.raw), body.substr(0, body.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(ManagerMessages, UploadCut,
                         ::testing::Values("Herecomesettings", "herecomesettings",
                                           "HERECOMESETTINGS", "hErEcOmEsEtTiNgS"));

// The cut drops 17 bytes in front, the 16 letters of the command and one separator, and 3 at the
// end, the last line separator and the two before the empty fields. Up to 20 bytes nothing is
// left; with 21, "abcd" after the first 17 shrinks to "a".
TEST(UploadCut, RecordsShorterThanTheFramingGiveAnEmptyBody) {
  for (std::size_t length = 0; length <= 20; ++length)
    EXPECT_EQ(CutUploadBody(std::string(length, 'x')), "") << length;
  EXPECT_EQ(CutUploadBody(std::string(17, 'x') + "abcd"), "a");
}

TEST(UploadCut, ABodyWithoutItsFramingIsCutByPositionAnyway) {
  // "herecomesettings" + body with neither its last line separator nor the empty fields:
  // the last three bytes of the body are lost, as the position says.
  const Record record =
      Receive(Join({"herecomesettings", "abcdef"}, kFieldSeparator) + kRecordTerminator);
  EXPECT_EQ(CutUploadBody(record.raw), "abc");
}

// Missing fields are filled with empty ones and a fifth is dropped. The empty last item makes the
// body end in a separator, which counts as one more empty line, yet a wholly empty body gives no
// lines.
TEST(SplitUploadLines, PadsShortLinesAndKeepsTheFirstFourFields) {
  const std::string body = Join(
      {Line({"removeuser", "bob"}), "adduser", Line({"edituser", "bob", "B", "Yes", "extra"}), ""},
      kLineSeparator);
  const std::vector<SettingLine> lines = SplitUploadLines(body);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (SettingLine{"removeuser", "bob", "", ""}));
  EXPECT_EQ(lines[1], (SettingLine{"adduser", "", "", ""}));
  EXPECT_EQ(lines[2], (SettingLine{"edituser", "bob", "B", "Yes"}));
  EXPECT_EQ(lines[3], (SettingLine{}));
  EXPECT_TRUE(SplitUploadLines("").empty());
}

TEST(ManagerRecords, BuildersSpellTheRecordsExactly) {
  EXPECT_EQ(BuildPassword("secret", "phrase", "ADMIN-PC"),
            Rec({"password", "secret", "phrase", "ADMIN-PC"}));
  EXPECT_EQ(BuildDisconnectUser("Bobby"), Rec({"disconnectuser", "Bobby", "", ""}));
  EXPECT_EQ(BuildOptionsDumpRequest(), Rec({"optionsdump", "", "", ""}));
  EXPECT_EQ(BuildDone(), Rec({"done", "", "", ""}));
  EXPECT_EQ(BuildIncorrectPassword(), Rec({"incorrectpassword", "Incorrect Password",
                                           "The password that you supplied was incorrect.", ""}));
  EXPECT_EQ(BuildConnectedUsers({"Ann", "Bob"}),
            Rec({"connectedusers", Marked({"Ann", "Bob"}, kConnectedMark), "", ""}));
  // Line breaks inside the dump text travel as they are, within a single field.
  EXPECT_EQ(BuildOptionsDump("[General]\r\nX=1\r\n"),
            Rec({"optionsdump", "[General]\r\nX=1\r\n", "", ""}));
}

TEST(ManagerRecords, ReadersTakeTheirFields) {
  // The capital letter shows that the password is handed on without a change of case.
  const PasswordLogin login = ParsePassword(Receive(BuildPassword("Secret", "phrase", "PC")));
  EXPECT_EQ(login.password, "Secret");
  EXPECT_EQ(login.loginPhrase, "phrase");
  EXPECT_EQ(login.managerName, "PC");
  EXPECT_EQ(ParseConnectedUsers(Receive(BuildConnectedUsers({"Ann", "Bob"}))),
            (Names{"Ann", "Bob"}));
  EXPECT_EQ(ParseConnectedUsers(Receive(BuildConnectedUsers({}))), Names{});
}

}  // namespace
}  // namespace tovalo::wire
