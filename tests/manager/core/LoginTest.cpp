// The login: Connect's checks, "password", the Doriradu's answers, the socket's errors and
// the end of the connection.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/Separators.h"

namespace tovalo::manager::testing {
namespace {

// Connect only opens the connection and stores the port; the password record waits for
// OnConnected, because it carries the computer name reported there.
TEST_F(CoreFixture, ConnectOpensTheConnectionRemembersThePortAndSendsThePassword) {
  ASSERT_FALSE(core.Connect("doriradu.local", "6001", "s3cret").has_value());
  EXPECT_EQ(host.openedHost, "doriradu.local");
  EXPECT_EQ(host.openedPort, 6001);
  EXPECT_EQ(host.storedPort, "6001");
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(host.status, kPleaseWait);
  EXPECT_TRUE(host.sent.empty());
  core.OnConnected("10.0.0.5", "ADMINPC");
  ASSERT_EQ(host.sent.size(), 1u);
  // The order of the fields is part of the protocol: password, phrase, computer name.
  EXPECT_EQ(host.sent[0], wire::BuildRecord("password", "s3cret", kPhrase, "ADMINPC"));
  EXPECT_EQ(core.peerAddress(), "10.0.0.5");
}

// Each refusal comes back as a text for the user, and nothing is opened. The ports cover empty,
// zero, one past the 16-bit range, trailing letters and a number too large for 32 bits.
TEST_F(CoreFixture, ConnectRefusesWhatCannotBeAnAttempt) {
  struct Case {
    const char* name;
    const char* port;
  };
  for (const Case& c : {Case{"", "5127"}, Case{"host", ""}, Case{"host", "0"},
                        Case{"host", "65536"}, Case{"host", "12a"}, Case{"host", "99999999999"}}) {
    const auto refusal = core.Connect(c.name, c.port, "pw");
    ASSERT_TRUE(refusal.has_value()) << c.name << ":" << c.port;
    EXPECT_FALSE(refusal->empty());
  }
  EXPECT_EQ(host.opens, 0);
  EXPECT_EQ(core.phase(), Phase::LoggedOut);
  // The highest valid port starts an attempt, which then makes the next Connect fail although its
  // arguments are good; opens therefore stays at 1.
  EXPECT_FALSE(core.Connect("host", "65535", "pw").has_value());
  EXPECT_TRUE(core.Connect("host", "5127", "pw").has_value()) << "an attempt is under way";
  EXPECT_EQ(host.opens, 1);
}

// Login ends in two steps: "accepted" fills the directory and shows the tabs, but editing stays
// off until "done". Filling from the dump does not count as a change to apply.
TEST_F(CoreFixture, AcceptedFillsAndDoneEnablesEditing) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_TRUE(host.tabPanel);
  EXPECT_FALSE(host.busy);
  EXPECT_FALSE(host.editing);
  EXPECT_EQ(core.directory().users().size(), 3u);
  EXPECT_EQ(core.directory().FindUser("demo1")->connected, "Yes");
  EXPECT_TRUE(core.settings().workstationLimiting);
  EXPECT_FALSE(core.changesPending());
  core.OnBytes(wire::BuildDone());
  EXPECT_TRUE(host.editing);
  EXPECT_EQ(host.status, "");
  EXPECT_EQ(core.phase(), Phase::Editing);
}

// The dump is over 2 MiB, far beyond the 64 KiB allowed before login, and still has to be read
// because it belongs to "accepted".
TEST_F(CoreFixture, RecordsSplitAnywhereAndAMultiMiBDumpAreRead) {
  wire::DirectoryDump dump = SampleDump();
  dump.users.clear();
  for (int i = 0; i < 80'000; ++i)
    dump.users.push_back({"user" + std::to_string(i), "Alias of user " + std::to_string(i), "No"});
  const std::string bytes = wire::BuildManagerAccepted(dump) + wire::BuildDone();
  ASSERT_GT(bytes.size(), 2u << 20);
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  // Pieces of 4093 bytes do not line up with the rows, so the cuts fall at changing places inside
  // names and separators.
  for (std::size_t at = 0; at < bytes.size(); at += 4093)
    core.OnBytes(std::string_view(bytes).substr(at, 4093));
  EXPECT_EQ(core.directory().users().size(), 80'000u);
  EXPECT_EQ(core.directory().users().back().alias, "Alias of user 79999");
  EXPECT_EQ(core.phase(), Phase::Editing);
}

// An "accepted" without a dump, an empty record and an unknown command are all passed over without
// a message or a change of phase, and the login can still succeed afterwards.
TEST_F(CoreFixture, ShortRecordsAndUnknownWordsAreIgnored) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(std::string("accepted\xDE") + wire::kRecordTerminator);
  core.OnBytes(std::string("\x9C"));
  core.OnBytes(wire::BuildRecord("hello", "x"));
  EXPECT_EQ(core.phase(), Phase::LoggingIn);
  EXPECT_TRUE(host.messages.empty());
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_EQ(core.phase(), Phase::Accepted);
}

// A wrong password closes the connection but not the program: the busy state ends, the password
// box is selected for another try and the port stays stored.
TEST_F(CoreFixture, IncorrectPasswordShowsTheDoriradusTextsAndLeavesALoginPanel) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "wrong"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildIncorrectPassword());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(host.messages[0].title, "Incorrect Password");
  EXPECT_EQ(host.messages[0].text, "The password that you supplied was incorrect.");
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.selected.back(), LoginBox::Password);
  EXPECT_EQ(host.ends, 0);
  EXPECT_EQ(host.storedPort, "5127");
  // The Manager's own close is not a lost connection; a second attempt may follow.
  core.OnClosedByPeer();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(core.Connect("127.0.0.1", "5127", "right"));
  EXPECT_EQ(host.opens, 2);
}

// A refused connection, 10061, gets the Manager's own text and selects the name box; 11001 is
// shown with its number and the system's words. Either way the phase returns to logged out, so the
// third attempt gets through.
TEST_F(CoreFixture, SocketErrorsEndTheAttemptAndASecondConnectWorks) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnSocketError(10061, "Connection refused");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(host.messages[0].text, kNoDoriradu);
  EXPECT_EQ(host.selected.back(), LoginBox::Name);
  EXPECT_FALSE(host.busy);

  ASSERT_FALSE(core.Connect("no.such.host", "5127", "pw"));
  core.OnSocketError(11001, "Host not found");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, "Error 11001\r\n\r\nHost not found");
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(core.phase(), Phase::LoggedOut);

  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_EQ(core.phase(), Phase::Accepted);
  EXPECT_EQ(host.ends, 0);
}

// Once logged in, a lost connection cannot be resumed: the user is told and the program ends. The
// socket error that follows must not bring a second message.
TEST_F(CoreFixture, ConnectionLostAfterLoginEndsTheProgram) {
  LogIn();
  core.OnClosedByPeer();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "Connection Lost");
  EXPECT_EQ(host.messages[0].text, kConnectionLost);
  EXPECT_EQ(host.ends, 1);
  core.OnSocketError(10054, "reset");
  EXPECT_EQ(host.messages.size(), 1u);
}

// The request is a bare command, and the text that comes back reaches the host unchanged, line
// ends included.
TEST_F(CoreFixture, OptionsDumpIsAskedForAndHandedOn) {
  LogIn();
  core.RequestOptionsDump();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], wire::BuildRecord("optionsdump"));
  core.OnBytes(wire::BuildOptionsDump("[#General]\r\nPassword=\r\n"));
  ASSERT_EQ(host.dumps.size(), 1u);
  EXPECT_EQ(host.dumps[0], "[#General]\r\nPassword=\r\n");
}

// The caller names the user by login, but the record carries the alias, here Bob for demo2. It
// goes out at once and does not wait with the changes to be applied.
TEST_F(CoreFixture, DisconnectSendsTheAliasAtOnceAndQueuesNothing) {
  LogIn();
  core.DisconnectUser("demo2");
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], wire::BuildDisconnectUser("Bob"));
  EXPECT_TRUE(core.changeQueue().empty());
  EXPECT_FALSE(core.changesPending());
}

// The stages of an attempt, from Connect to "done".
enum class Stage { Connecting, LoggingIn, Accepted };

// Runs an attempt as far as the given stage and stops there; even Accepted lacks "done", so the
// attempt is still under way. The dump is a parameter because SampleDump is protected in the
// fixture.
void ReachStage(ManagerCore& core, Stage stage, const wire::DirectoryDump& dump) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  if (stage == Stage::Connecting) return;
  core.OnConnected("127.0.0.1", "PC");
  if (stage == Stage::LoggingIn) return;
  core.OnBytes(wire::BuildManagerAccepted(dump));
}

// One limit covers the whole attempt: the timer starts in Connect and is stopped by "done", not by
// "accepted".
TEST_F(CoreFixture, TheLoginHasThirtySecondsFromConnectToDone) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  ASSERT_TRUE(host.loginTimer.has_value());
  EXPECT_EQ(*host.loginTimer, std::chrono::seconds(30));
  EXPECT_TRUE(host.attempt);
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_TRUE(host.loginTimer.has_value()) << "the attempt goes on until done";
  core.OnBytes(wire::BuildDone());
  EXPECT_FALSE(host.loginTimer.has_value());
  EXPECT_FALSE(host.attempt);
  core.OnLoginTimeLimit();  // a tick that was already on its way changes nothing
  EXPECT_EQ(core.phase(), Phase::Editing);
  EXPECT_TRUE(host.messages.empty());
}

// A timeout must leave the same state from every stage. After Accepted that takes the most work,
// since the tabs are already shown and the directory filled, and both have to be undone.
TEST_F(CoreFixture, AnAttemptPastItsTimeEndsWithAUsableLoginPanel) {
  for (const Stage stage : {Stage::Connecting, Stage::LoggingIn, Stage::Accepted}) {
    // A new host and core for each stage, so that the counts of messages and closes start at zero.
    FakeHost stageHost;
    ManagerCore stageCore(stageHost, kPhrase);
    ReachStage(stageCore, stage, SampleDump());
    stageCore.OnLoginTimeLimit();
    // The stage as a number, 0 to 2, names the failing round in the output.
    const int at = static_cast<int>(stage);
    ASSERT_EQ(stageHost.messages.size(), 1u) << at;
    EXPECT_EQ(stageHost.messages[0].text, kLoginTimedOut) << at;
    EXPECT_EQ(stageHost.messages[0].icon, MessageIcon::Critical) << at;
    EXPECT_EQ(stageHost.closes, 1) << at;
    EXPECT_FALSE(stageHost.busy) << at;
    EXPECT_FALSE(stageHost.attempt) << at;
    EXPECT_FALSE(stageHost.tabPanel) << at;
    EXPECT_FALSE(stageHost.loginTimer.has_value()) << at;
    EXPECT_TRUE(stageCore.directory().users().empty()) << at;
    EXPECT_EQ(stageCore.phase(), Phase::LoggedOut) << at;
    // The Manager's own close is no lost connection, and Connect works again.
    stageCore.OnClosedByPeer();
    EXPECT_EQ(stageHost.ends, 0) << at;
    EXPECT_FALSE(stageCore.Connect("127.0.0.1", "5127", "pw")) << at;
  }
}

// Cancelling cleans up like a timeout, but since the user asked for it, it leaves a note on the
// login panel instead of a message box.
TEST_F(CoreFixture, CancellingEndsTheAttemptAtOnceWithoutAMessage) {
  for (const Stage stage : {Stage::Connecting, Stage::LoggingIn, Stage::Accepted}) {
    FakeHost stageHost;
    ManagerCore stageCore(stageHost, kPhrase);
    ReachStage(stageCore, stage, SampleDump());
    ASSERT_TRUE(stageCore.LoginUnderWay());
    stageCore.CancelLogin();
    const int at = static_cast<int>(stage);
    EXPECT_TRUE(stageHost.messages.empty()) << at;
    EXPECT_EQ(stageHost.loginNote, kLoginCancelled) << at;
    EXPECT_EQ(stageHost.closes, 1) << at;
    EXPECT_FALSE(stageHost.loginTimer.has_value()) << at;
    EXPECT_FALSE(stageHost.tabPanel) << at;
    EXPECT_EQ(stageCore.phase(), Phase::LoggedOut) << at;
    // Bytes still on their way from the old connection are not read.
    stageCore.OnBytes(wire::BuildManagerAccepted(SampleDump()));
    // A late "accepted" must not log in an attempt that was given up, so the phase stays logged
    // out until the next Connect.
    EXPECT_EQ(stageCore.phase(), Phase::LoggedOut) << at;
    EXPECT_FALSE(stageCore.Connect("127.0.0.1", "5127", "pw")) << at;
  }
  // From here the fixture's own core is used; the loop left it untouched.
  LogIn();
  core.CancelLogin();  // after "done" there is no attempt to cancel
  EXPECT_EQ(core.phase(), Phase::Editing);
  EXPECT_EQ(host.closes, 0);
}

// Bytes received before "accepted" are added up over all records, so a peer cannot make the
// Manager hold more than 64 KiB before it accepts the password.
TEST_F(CoreFixture, APeerPastTheLoginBoundIsClosed) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  // The Doriradu's client port says "identify"; then bytes without a terminator.
  core.OnBytes(wire::BuildRecord("identify"));
  // The 12 bytes taken off are the identify record already read, so the total is now exactly the
  // bound; the single x that follows goes past it.
  core.OnBytes(std::string(DoriraduReader::kLoginLimit - 12, 'x'));
  EXPECT_TRUE(host.messages.empty()) << "exactly the bound is still read";
  core.OnBytes("x");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "The Doriradu sent more than 64 KiB before it accepted the password; the connection "
            "was closed.");
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(core.phase(), Phase::LoggedOut);
  EXPECT_FALSE(host.attempt);
  EXPECT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_EQ(core.phase(), Phase::Accepted) << "a new connection starts with the whole bound";
}

// Going past the bound during a session closes the connection and returns to the login panel,
// unlike a lost connection, which ends the program.
TEST_F(CoreFixture, ARecordPastTheSessionBoundReturnsToTheLoginPanel) {
  LogIn();
  // Leaves a change waiting, so the test can see it dropped together with the session.
  core.ClientPortTyped("6000");
  core.OnBytes("optionsdumpÞ");
  const std::string chunk(1 << 20, 'x');
  // The opening bytes count as well, so 64 chunks of 1 MiB are enough to pass 64 MiB. The loop
  // stops at the first message, so nothing is fed after the close.
  for (int i = 0; i < 64 && host.messages.empty(); ++i) core.OnBytes(chunk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "The Doriradu sent more than 64 MiB in one record; the connection was closed. The "
            "changes not yet applied were not sent.");
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(host.ends, 0);
  EXPECT_FALSE(host.tabPanel);
  EXPECT_FALSE(host.editing);
  EXPECT_TRUE(core.directory().users().empty());
  // The waiting port change is gone, as the message says, and cannot slip into the next session.
  EXPECT_FALSE(core.changesPending());
  // The record was cut off before its end, so no part of it is handed on as a dump.
  EXPECT_TRUE(host.dumps.empty());
  EXPECT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
}

}  // namespace
}  // namespace tovalo::manager::testing
