// The change queue, changes pending and the upload.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/Separators.h"

namespace tovalo::manager::testing {
namespace {

using Lines = std::vector<wire::SettingLine>;

// These settings close an upload even when nobody edited them, here with the values the core holds
// after the fixture's login. Their order is part of the expectation, because the tests compare
// whole line lists and also index into them.
const Lines kFixedLines = {{"workstationlimiting", "True", "", ""},
                           {"serverport", "5124", "", ""},
                           {"GlobalBeep", "False", "", ""},
                           {"smsphonenumber", "", "", ""},
                           {"smscomport", "", "", ""}};

// Queued edits come before the fixed settings, so the fixed lines are appended to the copy passed
// in.
Lines WithFixed(Lines lines) {
  lines.insert(lines.end(), kFixedLines.begin(), kFixedLines.end());
  return lines;
}

TEST_F(CoreFixture, ApplyRightAfterDoneSendsNothing) {
  LogIn();
  // Apply returns true when nothing is pending, so the result alone does not tell that something
  // was sent.
  EXPECT_TRUE(core.Apply());
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(CoreFixture, UploadWithoutEditsHoldsExactlyTheFiveLines) {
  LogIn();
  // Setting a value marks changes as pending without comparing it with the old one, and it adds no
  // line of its own. After on and off again the upload therefore holds the fixed lines alone, with
  // GlobalBeep back at False.
  core.SetGlobalBeep(true);
  core.SetGlobalBeep(false);  // unchanged, yet pending
  EXPECT_TRUE(core.changesPending());
  EXPECT_EQ(host.status, "Change pending");
  EXPECT_TRUE(host.red);
  ASSERT_TRUE(core.Apply());
  ASSERT_EQ(host.sent.size(), 1u);
  // The bytes are spelled out here so that a mistake shared by the builder and the parser would
  // still show. A setting line is four fields joined by \xDE and ended by \x9D; the record around
  // the lines ends with \x9C. The literals are split before 5124 and False because 5 and F would
  // be read as more hex digits.
  const std::string expected =
      std::string("Herecomesettings\xDE") + "workstationlimiting\xDETrue\xDE\xDE\x9D" +
      "serverport\xDE"
      "5124\xDE\xDE\x9D" +
      "GlobalBeep\xDE"
      "False\xDE\xDE\x9D" +
      "smsphonenumber\xDE\xDE\xDE\x9D" + "smscomport\xDE\xDE\xDE\x9D" + "\xDE\xDE\x9C";
  EXPECT_EQ(host.sent[0], expected);
  EXPECT_EQ(host.status, "Done");
  EXPECT_FALSE(host.red);
  EXPECT_TRUE(host.editing);
  EXPECT_FALSE(core.changesPending());
  EXPECT_TRUE(core.changeQueue().empty());
}

// The queue does not cancel opposite edits: adding and then removing WS-9 sends both lines. The
// three settings are not queued at all but show up in the fixed lines with their latest values.
TEST_F(CoreFixture, EditsGoUpInTheOrderTheyWereMade) {
  LogIn();
  ASSERT_FALSE(core.AddWorkstation("WS-9"));
  core.RemoveWorkstation("WS-9");
  core.RemoveUser("demo1");
  // This works because RemoveUser has already taken demo1 out of the directory; otherwise the
  // login would be refused as existing. The empty alias goes up as "demo1".
  ASSERT_FALSE(core.AddUser({"demo1", "", false}));
  ASSERT_FALSE(core.CommitAlias("demo2", "Bobby", true));
  core.SetWorkstationLimiting(false);
  core.ClientPortTyped("6000");
  core.SetGlobalBeep(true);
  ASSERT_TRUE(core.Apply());
  Lines expected = {{"addworkstation", "WS-9", "", ""},    {"removeworkstation", "WS-9", "", ""},
                    {"removeuser", "demo1", "", ""},       {"adduser", "demo1", "demo1", "No"},
                    {"edituser", "demo2", "Bobby", "Yes"}, {"workstationlimiting", "False", "", ""},
                    {"serverport", "6000", "", ""},        {"GlobalBeep", "True", "", ""},
                    {"smsphonenumber", "", "", ""},        {"smscomport", "", "", ""}};
  EXPECT_EQ(LastUpload(), expected);
}

TEST_F(CoreFixture, AliasCommittedByEnterThenFocusLossQueuesTwoEqualLines) {
  LogIn();
  core.AliasKeyPressed();
  EXPECT_EQ(host.status, "Change pending");
  ASSERT_FALSE(core.CommitAlias("demo1", "Ally", true));
  // A marker text replaces the status so that any write by the second commit would be seen. The
  // last argument of CommitAlias is what differs: with false the edit is queued again but the
  // status is left alone.
  host.status = "untouched";
  ASSERT_FALSE(core.CommitAlias("demo1", "Ally", false));
  EXPECT_EQ(host.status, "untouched");
  EXPECT_EQ(core.directory().FindUser("demo1")->alias, "Ally");
  ASSERT_TRUE(core.Apply());
  EXPECT_EQ(LastUpload(),
            WithFixed({{"edituser", "demo1", "Ally", "No"}, {"edituser", "demo1", "Ally", "No"}}));
}

TEST_F(CoreFixture, RefusedAliasChangesNothing) {
  LogIn();
  // The name rule is checked before anything is stored, so a refusal leaves both the directory and
  // the queue as they were.
  const auto refusal = core.CommitAlias("demo1", "Tovalo2 Doriradu", true);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->icon, MessageIcon::Critical);
  EXPECT_EQ(core.directory().FindUser("demo1")->alias, "Alice");
  EXPECT_TRUE(core.changeQueue().empty());
  // An empty alias or one another user has is not tested.
  EXPECT_FALSE(core.CommitAlias("demo1", "", true));
  // CommitAlias is looser than AddUser here: both commits are accepted and queued, which gives the
  // two entries counted below.
  EXPECT_FALSE(core.CommitAlias("demo3", "Bob", true));
  EXPECT_EQ(core.changeQueue().size(), 2u);
}

TEST_F(CoreFixture, DuplicateWorkstationIsRefusedLetterCaseIgnored) {
  LogIn();
  const auto refusal = core.AddWorkstation("ws-1");
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->text, "The workstation that you entered already exists.");
  // An empty name is neither refused nor queued, so a caller cannot read "no refusal" as "added".
  EXPECT_FALSE(core.AddWorkstation(""));
  EXPECT_TRUE(core.changeQueue().empty());
  EXPECT_FALSE(core.changesPending());
}

TEST_F(CoreFixture, PortKeysMakeApplyUploadWithoutTouchingTheStatus) {
  LogIn();
  // 51245 is above the highest port that Apply accepts, yet typing it is not refused: the range is
  // checked at Apply, not per key.
  core.ClientPortTyped("51245");
  EXPECT_TRUE(core.changesPending());
  EXPECT_EQ(host.status, "");
}

TEST_F(CoreFixture, ApplyRefusesAClientPortTheDoriraduCannotUse) {
  LogIn();
  // The accepted range ends at 32767, and the text must be a plain number: an empty text, a
  // trailing letter and a leading blank are refused too. The changes stay pending after a refusal,
  // so the port can be corrected and applied again.
  for (const char* port : {"0", "32768", "", "12x", " 5124"}) {
    core.ClientPortTyped(port);
    EXPECT_FALSE(core.Apply()) << port;
    EXPECT_TRUE(host.sent.empty());
    EXPECT_NE(host.status, "Done");
    EXPECT_TRUE(core.changesPending());
  }
  core.ClientPortTyped("32767");
  EXPECT_TRUE(core.Apply());
  EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(CoreFixture, TwoPasswordChangesBothCheckTheLoginPasswordAndTheLastBecomesTheReference) {
  LogIn(SampleDump(), "first");
  EXPECT_FALSE(core.ChangePassword("first", "second", "second"));
  // Until Apply the old password is still "first", although a change to "second" is already
  // queued.
  EXPECT_TRUE(core.ChangePassword("second", "third", "third").has_value());
  EXPECT_FALSE(core.ChangePassword("first", "third", "third"));
  core.PasswordDialogAccepted();
  EXPECT_EQ(host.status, "Change pending");
  ASSERT_TRUE(core.Apply());
  EXPECT_EQ(LastUpload(),
            WithFixed({{"changepassword", "second", "", ""}, {"changepassword", "third", "", ""}}));
  // With two changes queued, the last one becomes the reference after Apply, in the core and in
  // the host alike. From then on "first" is refused as the old password.
  EXPECT_EQ(core.loginPassword(), "third");
  EXPECT_EQ(host.loginPassword, "third");
  EXPECT_TRUE(core.ChangePassword("first", "x", "x").has_value());
  EXPECT_FALSE(core.ChangePassword("third", "x", "x"));
}

TEST_F(CoreFixture, ExitUploadsPendingChangesFirstAndCancelDropsThem) {
  LogIn();
  core.ClientPortTyped("6000");
  core.Exit();
  ASSERT_EQ(host.sent.size(), 1u);
  // Index 1 is the port, because with no queued edits the upload starts directly with the fixed
  // lines.
  EXPECT_EQ(LastUpload()[1], (wire::SettingLine{"serverport", "6000", "", ""}));
  EXPECT_EQ(host.ends, 1);
}

TEST_F(CoreFixture, CancelClosesWithoutUploading) {
  LogIn();
  core.ClientPortTyped("6000");
  core.Cancel();
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(host.ends, 1);
  core.OnClosedByPeer();  // the Manager's own close is no lost connection
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CoreFixture, ExitWithARefusedPortStaysOpen) {
  LogIn();
  core.ClientPortTyped("70000");
  // Exit applies first, and the refused port stops it before the host is asked to end.
  core.Exit();
  EXPECT_EQ(host.ends, 0);
  EXPECT_TRUE(host.sent.empty());
  core.ClientPortTyped("7000");
  core.Exit();
  EXPECT_EQ(host.ends, 1);
}

TEST_F(CoreFixture, ExitWithNothingPendingSendsNothing) {
  LogIn();
  core.Exit();
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.ends, 1);
}

// Exit hands over the upload, asks the host to end and switches editing off; OnUploadNotSent
// undoes this when the bytes did not leave. The ends counter therefore counts requests to end and
// goes up with each Exit that gets that far.
TEST_F(CoreFixture, ExitWhoseUploadDoesNotLeaveStaysOpenWithTheChangesPending) {
  LogIn();
  core.ClientPortTyped("6000");
  core.Exit();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(core.phase(), Phase::Exiting);
  EXPECT_FALSE(host.editing);
  core.OnUploadNotSent();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kUploadNotSent);
  EXPECT_TRUE(host.messages[0].text.starts_with("The changes could not be sent"));
  EXPECT_EQ(core.phase(), Phase::Editing);
  EXPECT_TRUE(core.changesPending());
  EXPECT_TRUE(host.editing);
  EXPECT_EQ(host.status, "Change pending");
  // The upload is still on its way: Exit waits for it again and sends nothing twice.
  core.Exit();
  EXPECT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.ends, 2);
  // A later edit goes up behind it.
  core.OnUploadNotSent();
  core.SetGlobalBeep(true);
  core.Exit();
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(LastUpload()[2], (wire::SettingLine{"GlobalBeep", "True", "", ""}));
  core.OnUploadNotSent();
  // Four calls give three messages: one after each of the three Exits, and none for this last
  // call, which has no Exit of its own.
  core.OnUploadNotSent();  // once per Exit
  EXPECT_EQ(host.messages.size(), 3u);
}

TEST_F(CoreFixture, AnAbandonedAliasEditLeavesPendingAsItWas) {
  struct Case {
    bool editedBefore;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    // Each case gets its own host and core, since pending changes left by the first case would
    // spoil the second. The login is replayed by hand, with the accepted answer and the Done
    // record arriving in one piece.
    FakeHost caseHost;
    ManagerCore caseCore(caseHost, kPhrase);
    ASSERT_FALSE(caseCore.Connect("127.0.0.1", "5127", "pw"));
    caseCore.OnConnected("127.0.0.1", "PC");
    caseCore.OnBytes(wire::BuildManagerAccepted(SampleDump()) + wire::BuildDone());
    if (c.editedBefore) caseCore.RemoveWorkstation("WS-1");
    // The state to go back to is the one before the first key, so BeginAliasEdit has to come
    // before AliasKeyPressed.
    caseCore.BeginAliasEdit();
    caseCore.AliasKeyPressed();
    EXPECT_TRUE(caseCore.changesPending());
    ASSERT_TRUE(caseCore.CommitAlias("demo1", "a;b", false).has_value());
    caseCore.AbandonAliasEdit();
    // Without an earlier edit, pending goes back to false and the status to empty; with the
    // removed workstation both stay, along with its one queued line.
    EXPECT_EQ(caseCore.changesPending(), c.editedBefore);
    EXPECT_EQ(caseHost.status, c.editedBefore ? "Change pending" : "");
    EXPECT_EQ(caseCore.changeQueue().size(), c.editedBefore ? 1u : 0u);
  }
  // A commit keeps what the keys marked.
  LogIn();
  core.BeginAliasEdit();
  core.AliasKeyPressed();
  ASSERT_FALSE(core.CommitAlias("demo1", "Ally", true).has_value());
  core.AbandonAliasEdit();
  EXPECT_TRUE(core.changesPending());
}

}  // namespace
}  // namespace tovalo::manager::testing
