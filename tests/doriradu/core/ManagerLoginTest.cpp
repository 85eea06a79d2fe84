// The manager connection: the password login with its pauses, the guessing delay, the
// hashed password, one Manager at a time, the login time limit, the close and the attack
// response.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "common/wire/Separators.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/security/PasswordHash.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// A right password is answered in two steps on the test's own clock: "accepted" 200 ms after it
// was sent and "done" 200 ms later, at 400 ms. Checking at 199 ms and again 1 ms later pins the
// first pause exactly.
TEST_F(ManagerTest, RightPasswordGetsTheDumpAfterAPauseThenDone) {
  StartManaged();
  const ConnectionId id = ConnectManager();
  SendPassword(id, "secret");
  host.AdvanceBy(milliseconds(199));
  EXPECT_TRUE(host.conn(id).records.empty());
  EXPECT_FALSE(management().iconShown()) << "accepted only once \"accepted\" is sent";
  host.AdvanceBy(milliseconds(1));
  ASSERT_EQ(Received(id, "accepted").size(), 1u);
  EXPECT_TRUE(management().iconShown());
  // "done" has a pause of its own, so it must not arrive together with "accepted".
  EXPECT_TRUE(Received(id, "done").empty());
  host.AdvanceBy(milliseconds(200));
  ASSERT_EQ(Received(id, "done").size(), 1u);
  EXPECT_TRUE(Logged("Validating remote manager on ADMINPC"));
  EXPECT_TRUE(Logged("Accepted remote manager on ADMINPC"));
  EXPECT_EQ(management().managerName(), "ADMINPC");
}

// One login that must be refused: the password and the phrase are sent together, and what names
// the case in a failure message.
struct WrongLogin {
  const char* what;
  std::string password;
  std::string phrase;
};

// Every case opens its own connection, fails once and then logs in properly. That right login also
// resets the count of wrong passwords in a row, so the four cases stay clear of the guessing delay
// that starts after five.
TEST_F(ManagerTest, WrongPasswordOrPhraseIsRefusedAndTheConnectionStaysOpen) {
  StartManaged();
  const std::string phrase(kPhrase());
  std::string upperPhrase = phrase;
  // toupper is undefined for negative values, so a plain char has to pass through unsigned char
  // first.
  for (char& c : upperPhrase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const WrongLogin cases[] = {
      {"wrong password", "guess", phrase},
      {"password in other letter case", "SECRET", phrase},
      {"wrong phrase", "secret", "Some other login phrase of length!"},
      {"phrase in other letter case", "secret", upperPhrase},
  };
  for (const WrongLogin& c : cases) {
    SCOPED_TRACE(c.what);
    const ConnectionId id = ConnectManager();
    SendPassword(id, c.password, c.phrase);
    // A whole login takes 400 ms, so after 500 ms a wrongly sent "accepted" or a second refusal
    // would show as well.
    host.AdvanceBy(milliseconds(500));
    const auto answers = Received(id, "incorrectpassword");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].fields,
              (std::vector<std::string>{"incorrectpassword", "Incorrect Password",
                                        "The password that you supplied was incorrect.", ""}));
    EXPECT_TRUE(Received(id, "accepted").empty());
    EXPECT_TRUE(host.conn(id).open);
    EXPECT_FALSE(management().iconShown());
    EXPECT_TRUE(Logged("Rejected remote manager on ADMINPC - password error"));
    SendPassword(id, "secret");  // judged again on the same connection
    host.AdvanceBy(milliseconds(500));
    EXPECT_EQ(Received(id, "accepted").size(), 1u);
    // The login just accepted holds the one Manager place. Without this close the connection of
    // the next case would be refused as a second Manager.
    ManagerCloses(id);
  }
}

// The password has to be replaced in two places, the saved file and the table in memory, because a
// later save writes the table out again.
TEST_F(ManagerTest, ClearTextPasswordOfTheFileIsReplacedByItsHash) {
  StartManaged();
  const std::string saved = SavedConfig();
  EXPECT_EQ(saved.find("Password=secret"), std::string::npos);
  EXPECT_NE(saved.find(std::string("Password=") + std::string(kPasswordHashMarker)),
            std::string::npos);
  EXPECT_TRUE(IsPasswordHash(Value("#General", "Password")));
  EXPECT_TRUE(Logged("The manager password in config.tvl is now stored as a hash"));
  LogInManager();  // the hash still takes the same password
  EXPECT_TRUE(Logged("Accepted remote manager on ADMINPC"));
}

// Two logins are refused, one with an empty password and one with some text, but the hint about
// --set-manager-password is logged once for both.
TEST_F(ManagerTest, WithoutAPasswordEveryLoginIsRefusedAndTheHintLoggedOnce) {
  WriteConfig("[#General]\r\nServerPort=5124\r\n[alice]\r\nAlias=Alice");
  StartManaged();
  const ConnectionId id = ConnectManager();
  // An empty password is the critical input: it would match if a missing password were compared as
  // an empty string.
  SendPassword(id, "");
  SendPassword(id, "anything");
  host.AdvanceBy(milliseconds(500));
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 2u);
  int hints = 0;
  for (const std::string& e : Events())
    if (e.find("--set-manager-password") != std::string::npos) ++hints;
  EXPECT_EQ(hints, 1);
  // With no password set the refusal comes before any check, so the checker is not called even
  // once.
  EXPECT_EQ(checker.checks, 0);
}

// The delay depends on the wrong passwords in a row from one address: none for the first five, 1 s
// before the sixth is checked and 2 s before the seventh. An accepted login sets the count back.
TEST_F(ManagerTest, AfterFiveWrongPasswordsEachCheckWaitsForADoublingDelay) {
  StartManaged();
  const ConnectionId id = ConnectManager();
  for (int i = 0; i < 5; ++i) {
    SendPassword(id, "guess");
    // RunPending leaves the clock where it is, so an answer seen here came without any delay.
    host.RunPending();
  }
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 5u) << "the first five at once";

  SendPassword(id, "guess");  // the sixth waits 1 s after the fifth
  host.AdvanceBy(milliseconds(999));
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 5u);
  host.AdvanceBy(milliseconds(1));
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 6u);
  EXPECT_TRUE(Logged(
      "Remote manager password from ADMINPC is checked in 1 s, after 5 wrong passwords in a row "
      "from 10.0.0.50"));

  SendPassword(id, "secret");  // the seventh waits 2 s; a right one resets the count
  host.AdvanceBy(milliseconds(1999));
  EXPECT_TRUE(Received(id, "accepted").empty());
  // 1999 + 401 = 2400 ms: the 2 s delay ends at 2000, "accepted" follows at 2200 and "done" at
  // 2400. The login is therefore over before the next password is sent.
  host.AdvanceBy(milliseconds(401));
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
  SendPassword(id, "guess");
  host.RunPending();
  EXPECT_EQ(Received(id, "incorrectpassword").size(), 7u) << "answered at once again";
}

// A new password must be hashed before it is stored, leave the running session accepted and
// replace the old one at the next login.
TEST_F(ManagerTest, ChangedPasswordIsStoredHashedAndTheCurrentManagerStaysAccepted) {
  StartManaged();
  const ConnectionId id = LogInManager();
  Upload(id, {wire::BuildLine("changepassword", "n3w pass")});
  host.RunPending();
  EXPECT_TRUE(management().iconShown());
  const std::string stored = Value("#General", "Password");
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_TRUE(VerifyPassword("n3w pass", stored));
  // The whole file is searched for the clear text, not just the Password line, so a copy under
  // another key would be found too.
  EXPECT_EQ(SavedConfig().find("n3w pass"), std::string::npos);
  // Settings from a connection that is not accepted change nothing, so a stored user proves that
  // the session outlived the password change.
  Upload(id, {wire::BuildLine("adduser", "dave", "Dave", "No")});  // still accepted
  host.RunPending();
  EXPECT_EQ(Value("dave", "Alias"), "Dave");

  // The accepted Manager has to leave first, or the new connection would be refused as the second
  // one.
  ManagerCloses(id);
  const ConnectionId again = ConnectManager();
  SendPassword(again, "secret");
  host.AdvanceBy(milliseconds(500));
  EXPECT_EQ(Received(again, "incorrectpassword").size(), 1u);
  SendPassword(again, "n3w pass");
  host.AdvanceBy(milliseconds(500));
  EXPECT_EQ(Received(again, "accepted").size(), 1u);
}

// Once a Manager is accepted, a newcomer is closed on connecting, before it can send a password.
// The upload at the end shows that the first one is still served and not merely open.
TEST_F(ManagerTest, SecondManagerIsClosedWhileOneIsAccepted) {
  StartManaged();
  const ConnectionId first = LogInManager();
  const ConnectionId second = ConnectManager("10.0.0.77");
  EXPECT_TRUE(host.conn(second).closedByCore);
  EXPECT_TRUE(host.conn(first).open);
  EXPECT_TRUE(Logged(
      "A second remote manager from 10.0.0.77 was refused: the one on ADMINPC stays connected"));
  Upload(first, {wire::BuildLine("addworkstation", "PC9")});
  host.RunPending();
  EXPECT_EQ(Value("#General", "Workstations"), "PC1,PC2,PC9,");
}

// Before a login the rule is reversed: the newer connection pushes out the older one, so a silent
// peer cannot hold the place. The newer one then has 30 s, checked at 29999 ms and at 30000 ms.
TEST_F(ManagerTest, ConnectionNotLoggedInGivesWayAndIsClosedAfterThirtySeconds) {
  StartManaged();
  const ConnectionId silent = ConnectManager("10.0.0.66");
  const ConnectionId next = ConnectManager("10.0.0.67");
  EXPECT_TRUE(host.conn(silent).closedByCore);
  EXPECT_TRUE(host.conn(next).open);
  host.AdvanceBy(milliseconds(29999));
  EXPECT_TRUE(host.conn(next).open);
  host.AdvanceBy(milliseconds(1));
  EXPECT_TRUE(host.conn(next).closedByCore);
  EXPECT_TRUE(
      Logged("The remote manager connection from 10.0.0.67 did not log in within 30 seconds and is "
             "closed"));
  const ConnectionId admin = LogInManager();
  // 60 s is twice the login limit, so a timer left running after the login would close the
  // connection here.
  host.AdvanceSeconds(60);
  EXPECT_TRUE(host.conn(admin).open) << "an accepted Manager has no time limit";
}

TEST_F(ManagerTest, CloseHidesTheIconAndLogsTheManagerName) {
  StartManaged();
  const ConnectionId id = LogInManager();
  management().ShowManagerAddress();
  EXPECT_TRUE(Logged("This Doriradu is being managed from 10.0.0.50"));
  ManagerCloses(id);
  EXPECT_FALSE(management().iconShown());
  EXPECT_TRUE(Logged("remote manager on ADMINPC now closed"));
  EXPECT_EQ(management().managerName(), "");
}

// A client login sets off broadcasts that a connection awaiting its login must not see. The
// accepted Manager then gets one when the client leaves.
TEST_F(ManagerTest, ConnectedUsersGoToAnAcceptedManagerOnEveryBroadcast) {
  StartManaged();
  const ConnectionId waiting = ConnectManager();
  const ConnectionId alice = LogIn("alice", "PC1");
  host.AdvanceSeconds(6);
  EXPECT_TRUE(Received(waiting, "connectedusers").empty()) << "not accepted";
  ManagerCloses(waiting);

  const ConnectionId id = LogInManager();
  PeerCloses(alice);
  host.RunPending();
  const auto lists = Received(id, "connectedusers");
  ASSERT_EQ(lists.size(), 1u);
  // Alice was the last client, so the list goes out with its three fields empty instead of being
  // left out.
  EXPECT_EQ(lists[0].fields, (std::vector<std::string>{"connectedusers", "", "", ""}));
}

// The 15 s rebuild waits while a manager record is handled and counts afresh from its end.
// A user added to the table behind the core's back shows when a rebuild runs: it broadcasts.
class ReloadTimerTest : public ManagerTest {
 protected:
  // Takes an absolute time on the host's clock and moves on by the difference, so ms must not lie
  // before the present time.
  void AdvanceTo(std::int64_t ms) { host.AdvanceBy(milliseconds(ms - host.nowMs())); }
  void AddUserUnseen() { core->configuration().AddUser("zed", "Zed", "No"); }
};

TEST_F(ReloadTimerTest, IsOffDuringALoginAndRestartsAtItsEnd) {
  StartManaged();  // due at 15 s
  AdvanceTo(10000);
  const ConnectionId id = LogInManager();  // handled from 10.0 to 10.4 s
  // Added after the login, because the rebuild that ends a login would already have broadcast the
  // change and left nothing for the timer to show.
  AddUserUnseen();
  // This also passes 15 s, the first due time: a timer that the login had not restarted would have
  // broadcast there.
  AdvanceTo(25299);
  EXPECT_TRUE(Received(id, "connectedusers").empty()) << "restarted at 10.4 s, due at 25.4 s";
  AdvanceTo(25300);
  SendPassword(id, "secret");  // handled from 25.3 to 25.7 s, over the time the timer was due
  AdvanceTo(25699);
  EXPECT_TRUE(Received(id, "connectedusers").empty()) << "no rebuild while a login runs";
  AdvanceTo(25700);
  EXPECT_EQ(Received(id, "connectedusers").size(), 1u) << "the rebuild that ends the login";
}

// The attack response holds the timer off as a login does. It ends while the clock still stands at
// 10 s, so the next rebuild is due at 25 s.
TEST_F(ReloadTimerTest, RunsAgainAfterAnAttackResponse) {
  StartManaged();
  const ConnectionId alice = LogIn("alice", "PC1");
  AdvanceTo(10000);
  // Alice has had lists since her own login, so the later checks compare with this count and not
  // with zero.
  const std::size_t lists = Received(alice, "userlist").size();
  const ConnectionId id = ConnectManager();
  ManagerSends(id, std::string("x") + wire::kRecordTerminator);
  host.RunPending();
  ASSERT_TRUE(host.conn(id).closedByCore);
  AddUserUnseen();
  AdvanceTo(24999);
  EXPECT_EQ(Received(alice, "userlist").size(), lists) << "restarted at 10 s, due at 25 s";
  AdvanceTo(25000);
  EXPECT_EQ(Received(alice, "userlist").size(), lists + 1);
}

// The command word is a known one, but a single separator follows it, which makes the record too
// short even from an accepted Manager. The flood is sent, the connection closed and the request
// itself left unanswered.
TEST_F(ManagerTest, ShortRecordSetsOffTheFloodThenTheConnectionIsClosedAndLogged) {
  StartManaged();
  const ConnectionId id = LogInManager();
  ManagerSends(id, std::string("optionsdump") + wire::kFieldSeparator + wire::kRecordTerminator);
  host.AdvanceSeconds(1);
  const std::string& sent = host.conn(id).sent;
  // Two neighbouring lines searched as one string prove that nothing comes between them; the last
  // line proves that the flood ran to its end.
  EXPECT_NE(sent.find(AttackLine(0) + AttackLine(1)), std::string::npos);
  EXPECT_NE(sent.find(AttackLine(kAttackLineCount - 1)), std::string::npos);
  EXPECT_TRUE(host.conn(id).closedByCore);
  EXPECT_FALSE(management().iconShown());
  EXPECT_TRUE(
      Logged("There has been a hacker attack on the Tovalo2 Doriradu from the address 10.0.0.50, "
             "10.0.0.50"));
  EXPECT_TRUE(Received(id, "optionsdump").empty());
  const ConnectionId next = LogInManager();  // the port still serves
  EXPECT_EQ(Received(next, "done").size(), 1u);
}

// With countPending set, what is sent piles up as unread. The flood must stop near its limit
// instead of filling memory, and give up when nothing is taken for kAttackStallLimit.
TEST_F(ManagerTest, FloodWaitsForAPeerThatDoesNotRead) {
  StartManaged();
  host.countPending = true;
  const ConnectionId id = ConnectManager();
  ManagerSends(id, std::string("x") + wire::kRecordTerminator);
  host.RunPending();
  // One line more than the limit is allowed, since the line that crosses it is still sent whole.
  EXPECT_LE(host.conn(id).sent.size(), kAttackPendingLimit + AttackLine(29).size());
  EXPECT_FALSE(host.conn(id).closedByCore);
  host.AdvanceBy(kAttackStallLimit);
  EXPECT_TRUE(host.conn(id).closedByCore) << "a peer that takes nothing is dropped";
  EXPECT_TRUE(host.conn(id).aborted) << "at once, with no grace time";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
