// Users' passwords on the client port: the login table, guessing delays, tokens, password
// changes and the Manager's "setuserpassword", over the fake host and the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/PasswordMessages.h"
#include "doriradu/core/TokenStore.h"
#include "doriradu/security/PasswordHash.h"
#include "doriradu/security/TokenCrypto.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;
using Kind = wire::Credential::Kind;

// Only its hash goes into the config, so this plain text must not turn up in the log or the saved
// settings; several tests below search for it.
constexpr char kAlicePassword[] = "alice-Pw-1";
// Two tokens already in Tokens.dat: alice at WS1, one in use now and one last used 31 days ago.
constexpr char kLiveToken[] = "1111111111111111111111111111111111111111111111111111111111111111";
constexpr char kOldToken[] = "2222222222222222222222222222222222222222222222222222222222222222";
// This token and the next are not in Tokens.dat by default. Only the test about a removed user
// adds them, through extraTokens.
constexpr char kBobToken[] = "3333333333333333333333333333333333333333333333333333333333333333";
constexpr char kGhostToken[] = "4444444444444444444444444444444444444444444444444444444444444444";

// The loop variable is unsigned so that a byte above 0x7f still gives an index from 0 to 15; a
// negative char would index before the table. "WS1" becomes "575331". Names stand in Tokens.dat in
// this form, where spaces separate the fields, so a space inside a name cannot split a line.
std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : text) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

// A test calls StartWithPasswords first, because that creates the core which Attempt talks to.
// Time is the fake clock's: a login that needs a check or waits out a delay is answered only while
// the test advances the host.
class UserPasswordTest : public ManagerTest {
 protected:
  // extraTokens: more lines of Tokens.dat.
  void StartWithPasswords(bool requirePasswords = false, const std::string& extraTokens = "") {
    std::string config = kStandardConfig;
    // "[alice]" and its line end are 9 characters, so the hash becomes the first line of her
    // section. The standard config has to contain exactly that text. The minimum iteration count
    // keeps the derivation short.
    config.insert(config.find("[alice]\r\n") + 9,
                  "PasswordHash=" + HashPassword(kAlicePassword, kMinHashIterations) + "\r\n");
    // Inserted just before her heading, the line belongs to the section above it and not to Alice.
    if (requirePasswords) config.insert(config.find("[alice]"), "RequirePasswords=True\r\n");
    WriteConfig(config);
    // Taken from the fake clock, so the age of each token is exact to the second: one is 0 days
    // old, the other 31, a day past the 30 that a token lives.
    const std::int64_t now = SecondsOf(host.Now());
    std::string tokens;
    for (auto [token, lastUse] :
         {std::pair{kLiveToken, now}, std::pair{kOldToken, now - 31 * 86400}})
      tokens += Sha256Hex(token) + " " + Hex("alice") + " " + Hex("WS1") + " " +
                std::to_string(lastUse) + "\n";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the core starts and reads it. Binary mode keeps the line ends as a bare "\n".
    std::ofstream(dir.File("Tokens.dat"), std::ios::binary) << tokens << extraTokens;
    StartManaged();
  }

  // Delivers the "iam" and returns without letting time pass, so the caller decides how long to
  // wait for the answer. Calls that leave out the address share one source, and with it one count
  // of wrong guesses.
  ConnectionId Attempt(std::string_view login, std::string_view ws, bool encrypted,
                       wire::Credential credential, std::string address = "10.0.0.9") {
    const ConnectionId id = core->OnClientConnected(address, address, encrypted);
    Bytes(id, wire::BuildIamWith(login, ws, credential));
    return id;
  }
  // The reason of its "rejected"; "accepted" when it was accepted; "" while nothing came.
  std::string Outcome(ConnectionId id) {
    // Looks at all the connection has received so far, so it can be called again and again while
    // the clock advances; "accepted" wins over a "rejected".
    if (!Received(id, "accepted").empty()) return "accepted";
    const auto rejected = Received(id, "rejected");
    return rejected.empty() ? "" : std::string(rejected.back().field(1));
  }
  // The last token counts: after a password change this returns the fresh one and no longer the
  // one from the login.
  std::string TokenOf(ConnectionId id) {
    const auto tokens = Received(id, "token");
    return tokens.empty() ? "" : std::string(tokens.back().field(1));
  }
  // Moves the clock on by 600 ms, which the delay tests count in their sums. If the address or the
  // user is being slowed down, the login may still be undecided on return, and Outcome then gives
  // "".
  ConnectionId LogInWithPassword(std::string_view ws = "WS1", std::string address = "10.0.0.9",
                                 std::string_view password = kAlicePassword) {
    const ConnectionId id =
        Attempt("alice", ws, true, {Kind::Password, std::string(password)}, address);
    host.AdvanceBy(milliseconds(600));
    return id;
  }
  void ExpectNoSecretLogged(const std::vector<std::string>& secrets) {
    for (const std::string& line : logged) {
      for (const std::string& secret : secrets) {
        // An empty string is found in every line, and TokenOf gives one when no token was sent, so
        // empty entries have to be left out or the check would fail for each line.
        if (!secret.empty()) {
          EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
      }
    }
  }
};

// One row of the login table. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits and underscores only.
struct LoginCase {
  const char* name;
  const char* login;
  const char* workstation;
  bool encrypted;
  wire::Credential credential;
  bool requirePasswords;
  std::string_view outcome;  // "accepted" or the reason of "rejected"
  bool tokenSent;
};

class LoginTable : public UserPasswordTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTable, AnswersEachCredential) {
  const LoginCase& c = GetParam();
  StartWithPasswords(c.requirePasswords);
  const ConnectionId id = Attempt(c.login, c.workstation, c.encrypted, c.credential);
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(id), c.outcome);
  EXPECT_EQ(!TokenOf(id).empty(), c.tokenSent);
  // A refused connection gets its reason first and is gone from the table at most 100 ms later.
  if (c.outcome != "accepted") {
    host.AdvanceBy(milliseconds(100));
    EXPECT_FALSE(InTable(id));
  }
  ExpectNoSecretLogged({kAlicePassword, kLiveToken, kOldToken, TokenOf(id)});
}

const wire::Credential kNone{};
const wire::Credential kRight{Kind::Password, kAlicePassword};
const wire::Credential kWrong{Kind::Password, "guess"};
// Good for alice at WS1 only, in any letter case. The table also tries it at WS2 and for bob,
// where it must not work.
const wire::Credential kLive{Kind::Token, kLiveToken};

// Bob has no password and Alice has one. Without a password RequirePasswords alone decides, and
// what the client sent is not judged; that is why TokenOfAnotherUser switches it on, as bob would
// otherwise be let in. With a password the connection must be encrypted before even the right one
// counts. A new token follows a password login only, not a token login.
INSTANTIATE_TEST_SUITE_P(
    UserPasswords, LoginTable,
    ::testing::Values(
        LoginCase{"NoPasswordPlain", "bob", "WS1", false, kNone, false, "accepted", false},
        LoginCase{"NoPasswordTls", "bob", "WS1", true, kNone, false, "accepted", false},
        LoginCase{"PasswordOverPlain", "alice", "WS1", false, kRight, false,
                  wire::kEncryptionNeededText, false},
        LoginCase{"TlsWithoutField3", "alice", "WS1", true, kNone, false, wire::kPasswordNeededText,
                  false},
        LoginCase{"WrongPassword", "alice", "WS1", true, kWrong, false,
                  wire::kIncorrectUserPasswordText, false},
        LoginCase{"RightPassword", "alice", "WS1", true, kRight, false, "accepted", true},
        LoginCase{"RightPasswordLetterCaseOfLogin", "ALICE", "WS1", true, kRight, false, "accepted",
                  true},
        LoginCase{"RightToken", "alice", "WS1", true, kLive, false, "accepted", false},
        LoginCase{"RightTokenWorkstationLetterCase", "alice", "ws1", true, kLive, false, "accepted",
                  false},
        LoginCase{"WrongToken",
                  "alice",
                  "WS1",
                  true,
                  {Kind::Token, std::string(64, 'a')},
                  false,
                  wire::kIncorrectUserPasswordText,
                  false},
        LoginCase{"ExpiredToken",
                  "alice",
                  "WS1",
                  true,
                  {Kind::Token, kOldToken},
                  false,
                  wire::kIncorrectUserPasswordText,
                  false},
        LoginCase{"TokenOfAnotherWorkstation", "alice", "WS2", true, kLive, false,
                  wire::kIncorrectUserPasswordText, false},
        LoginCase{"TokenOfAnotherUser", "bob", "WS1", true, kLive, true,
                  wire::kPasswordRequiredText, false},
        LoginCase{"RequiredAndMissingPlain", "bob", "WS1", false, kNone, true,
                  wire::kPasswordRequiredText, false},
        LoginCase{"RequiredAndMissingTls", "bob", "WS1", true, kNone, true,
                  wire::kPasswordRequiredText, false},
        LoginCase{"RequiredAndSet", "alice", "WS1", true, kRight, true, "accepted", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserPasswordTest, TokenComesRightAfterAcceptedBeforeTheUserList) {
  StartWithPasswords();
  const ConnectionId id = LogInWithPassword();
  std::vector<std::string> words;
  for (const wire::Record& record : host.conn(id).records)
    if (!record.isCommand("identify")) words.push_back(record.command());
  // Stops the test here when fewer records came, since the lines below index the first three.
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ(words[0], "accepted");
  EXPECT_EQ(words[1], "token");
  EXPECT_EQ(words[2], "userlist");
  const std::string token = TokenOf(id);
  // 64 hex digits stand for 32 bytes.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(c); }));
  // 30 days after the fake clock's 2024/03/05 10:00:00.
  EXPECT_EQ(Received(id, "token").back().field(2), "2024/04/04 10:00:00");
}

// Reads the file as soon as the client has its token, then drops the core without Stop. Had the
// token been saved only at an orderly stop, the second core would not know it.
TEST_F(UserPasswordTest, TokenIsDurableBeforeItIsSentAndSurvivesACrash) {
  StartWithPasswords();
  const ConnectionId id = LogInWithPassword();
  const std::string token = TokenOf(id);
  ASSERT_FALSE(token.empty());
  const std::string file = ReadFile(dir.File("Tokens.dat"));
  EXPECT_NE(file.find(Sha256Hex(token)), std::string::npos);
  EXPECT_EQ(file.find(token), std::string::npos);  // never the token itself
  // The config is stored scrambled, so it has to be unscrambled before the search; otherwise not
  // finding the password would prove nothing.
  EXPECT_EQ(ReadUnscrambled(dir.File("config.tvl")).find(kAlicePassword), std::string::npos);
  // No orderly stop: a new core over the same folder, as after kill -9.
  core.reset();
  // Log and check counter start afresh, so that the zero checks expected below speak of the second
  // core alone.
  logged.clear();
  checker.checks = 0;
  StartManaged();
  const ConnectionId again = Attempt("alice", "WS1", true, {Kind::Token, token});
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(again), "accepted");
  EXPECT_EQ(checker.checks, 0);  // a token login costs no key derivation
}

// The first five wrong passwords from an address are answered without a delay. From the fifth on
// each one makes the next wait: 1 s after the fifth, 2 s after the sixth.
TEST_F(UserPasswordTest, GuessingDelaysPerSourceAddress) {
  StartWithPasswords();
  for (int i = 0; i < 5; ++i) {
    const ConnectionId id = LogInWithPassword("WS1", "10.0.0.1", "guess");
    EXPECT_EQ(Outcome(id), wire::kIncorrectUserPasswordText) << i;
  }
  // The sixth wrong one from that address waits until 1 s after the fifth was judged
  // (600 ms ago).
  const ConnectionId sixth = Attempt("alice", "WS1", true, {Kind::Password, "guess"}, "10.0.0.1");
  // Now 900 ms after the fifth verdict, 100 ms short of the delay. The next step reaches 1100 ms,
  // and the answer must be there.
  host.AdvanceBy(milliseconds(300));
  EXPECT_EQ(Outcome(sixth), "");
  host.AdvanceBy(milliseconds(200));
  EXPECT_EQ(Outcome(sixth), wire::kIncorrectUserPasswordText);
  // The next one from that address waits 2 s.
  const ConnectionId seventh = Attempt("bob", "WS1", true, {}, "10.0.0.1");
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(seventh), "accepted");  // no password: nothing to slow down
  // A right password from the address forgets it.
  host.AdvanceSeconds(3);
  // More than 3 s have gone by since the sixth verdict, so the 2 s delay is over when this login
  // arrives.
  const ConnectionId right = LogInWithPassword("WS1", "10.0.0.1");
  host.AdvanceBy(milliseconds(2000));
  EXPECT_EQ(Outcome(right), "accepted");
  const ConnectionId wrongAgain = LogInWithPassword("WS1", "10.0.0.1", "guess");
  EXPECT_EQ(Outcome(wrongAgain), wire::kIncorrectUserPasswordText);
}

// Each address guesses wrong once, far from the five that slow an address down. What holds the
// next login back can only be the count kept for alice, which applies to her right password as
// well.
TEST_F(UserPasswordTest, GuessingDelaysPerUserNameAcrossAddresses) {
  StartWithPasswords();
  for (int i = 0; i < 5; ++i) LogInWithPassword("WS1", "10.0.1." + std::to_string(i), "guess");
  // A sixth address: the user's count holds its password back for 1 s.
  const ConnectionId id = Attempt("alice", "WS1", true, kRight, "10.0.2.1");
  // The same sum as for addresses: 600 ms passed in the last guess, so this is 900 ms after the
  // fifth verdict and the next step 1100 ms.
  host.AdvanceBy(milliseconds(300));
  EXPECT_EQ(Outcome(id), "");
  host.AdvanceBy(milliseconds(200));
  EXPECT_EQ(Outcome(id), "accepted");
  // Fifteen quiet minutes forget both tables.
  for (int i = 0; i < 6; ++i) LogInWithPassword("WS9", "10.0.3." + std::to_string(i), "guess");
  host.AdvanceSeconds(15 * 60);
  // The address is new, so an answer within 600 ms means that the count for alice is gone.
  const ConnectionId later = LogInWithPassword("WS1", "10.0.4.1");
  EXPECT_EQ(Outcome(later), "accepted");
}

// A wrong token counts against its address but not against the user. Otherwise anyone could keep
// alice out by sending made-up tokens in her name.
TEST_F(UserPasswordTest, WrongTokensNeverDelayTheUsersRightPasswordFromElsewhere) {
  StartWithPasswords();
  for (int i = 0; i < 12; ++i) {
    const ConnectionId id =
        Attempt("alice", "WS1", true, {Kind::Token, std::string(64, 'b')}, "10.0.0.66");
    // Gives each attempt up to 40 s in steps of 100 ms, as the delays grow. A login still waiting
    // 30 s after it opened ends without a "rejected", so the check below also needs the delay to
    // stay under that limit.
    for (int wait = 0; wait < 400 && Outcome(id).empty(); ++wait) host.AdvanceBy(milliseconds(100));
    EXPECT_EQ(Outcome(id), wire::kIncorrectUserPasswordText) << i;
  }
  const ConnectionId id = Attempt("alice", "WS1", true, kRight, "10.0.0.7");
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(id), "accepted");
  // ...while the guessing address itself waits.
  const ConnectionId guesser =
      Attempt("alice", "WS1", true, {Kind::Token, kLiveToken}, "10.0.0.66");
  // Even a valid token is not judged while its address waits: there is neither "accepted" nor
  // "rejected" yet.
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(guesser), "");
}

// Both logins arrive at the same instant from different addresses, and each check takes 300 ms.
// They would overlap if nothing made the second wait for the first, and mostRunning would then be
// 2.
TEST_F(UserPasswordTest, OneCheckAtATimePerUser) {
  StartWithPasswords();
  checker.checkTime = milliseconds(300);
  const ConnectionId first = Attempt("alice", "WS1", true, kRight, "10.0.0.1");
  const ConnectionId second = Attempt("alice", "WS1", true, kWrong, "10.0.0.2");
  host.AdvanceBy(milliseconds(2000));
  EXPECT_EQ(checker.checks, 2);
  EXPECT_EQ(checker.mostRunning, 1);
  EXPECT_EQ(Outcome(second), wire::kIncorrectUserPasswordText);
  EXPECT_FALSE(Received(first, "accepted").empty());
}

TEST_F(UserPasswordTest, ConnectionGoneWhileWaitingIsNotChecked) {
  StartWithPasswords();
  checker.checkTime = milliseconds(300);
  Attempt("alice", "WS1", true, kWrong, "10.0.0.1");
  const ConnectionId waiting = Attempt("alice", "WS1", true, kWrong, "10.0.0.2");
  // At 100 ms the first check still runs and the second login waits for its turn, so closing it
  // here must take it out of the queue before it costs a check.
  host.AdvanceBy(milliseconds(100));
  PeerCloses(waiting);
  host.AdvanceBy(milliseconds(2000));
  EXPECT_EQ(checker.checks, 1);
}

// The limit of a login that waits: 30 s after its connection opened it ends as a silent
// connection ends, whether its check runs, waits for its turn or waits out a delay.
class LoginLimitTest : public UserPasswordTest {
 protected:
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  std::ptrdiff_t Count(const std::string& text) {
    return std::count_if(logged.begin(), logged.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // Until it is accepted, a connection appears in the log as "Awaiting verification" and not under
  // the login it gave, so this counts the ended logins of all users together.
  std::ptrdiff_t EndedLines() {
    return Count(
        "Awaiting verification has been removed from the list because he/she is not responding");
  }
  // Both parts matter: the connection is out of the table, and the core closed it rather than the
  // peer. The host keeps its record, so it can still be asked afterwards.
  bool Ended(ConnectionId id) { return !InTable(id) && host.conn(id).closedByCore; }
  // Wrong passwords from the address, one after another, each waiting out its delay.
  void Guess(const std::string& address, int count) {
    // Each guess is answered before the next one opens, so the count rises one at a time. Eight
    // guesses wait 1 + 2 + 4 = 7 s in all. A delay beyond the 30 s limit would bring no answer and
    // the loop would not end, so the count must stay small.
    for (int i = 0; i < count; ++i) {
      const ConnectionId id = Attempt("alice", "WS1", true, kWrong, address);
      while (Outcome(id).empty()) host.AdvanceBy(milliseconds(100));
    }
  }
};

// Times from the opening of the first login: running 0 s, queued 0.1 s, later 20.1 s. The limits
// are therefore 30 s, 30.1 s and 50.1 s, while the first check answers only at 40 s.
TEST_F(LoginLimitTest, LoginsWaitingForTheirCheckEndAt30SecondsAndTheLateAnswerIsIgnored) {
  StartWithPasswords();
  const ConnectionId watcher = LogIn("bob", "WS2");
  checker.checkTime = milliseconds(40000);  // a check far slower than the limit
  const ConnectionId running = Attempt("alice", "WS1", true, kRight, "10.0.0.1");
  // The check already started keeps its 40 s; only the ones after it take 100 ms.
  checker.checkTime = milliseconds(100);
  host.AdvanceBy(milliseconds(100));
  const ConnectionId queued = Attempt("alice", "WS1", true, kRight, "10.0.0.2");
  host.AdvanceSeconds(20);
  const ConnectionId later = Attempt("alice", "WS2", true, kRight, "10.0.0.3");
  ASSERT_EQ(checker.checks, 1) << "one check of a user at a time";
  const std::size_t listsBefore = Received(watcher, "userlist").size();

  host.AdvanceBy(milliseconds(9800));  // 29.9 s after the first opened
  EXPECT_TRUE(InTable(running));
  EXPECT_EQ(EndedLines(), 0);
  host.AdvanceBy(milliseconds(100));
  EXPECT_TRUE(Ended(running));
  EXPECT_TRUE(InTable(queued));
  host.AdvanceBy(milliseconds(100));
  EXPECT_TRUE(Ended(queued));
  EXPECT_EQ(EndedLines(), 2);
  EXPECT_TRUE(InTable(later)) << "20 s after it opened";
  host.RunPending();
  EXPECT_GT(Received(watcher, "userlist").size(), listsBefore) << "a removal broadcasts";

  // The first check answers 10 s late: nothing for the closed connections, and the next
  // login of the user takes its turn.
  const std::size_t sentToRunning = host.conn(running).records.size();
  // This is 40.05 s: the late answer came at 40 s and freed the turn, and the check of the third
  // login runs until 40.1 s.
  host.AdvanceBy(milliseconds(9950));  // the answer came; the next check runs
  EXPECT_EQ(host.conn(running).records.size(), sentToRunning);
  EXPECT_EQ(Count("Accepted alice"), 0);
  EXPECT_EQ(checker.checks, 2) << "the closed queued login is not checked";
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(later), "accepted");
  EXPECT_EQ(Count("Accepted alice"), 1);
  // About 70.6 s, well past the 50.1 s at which this login would have ended had it still been
  // waiting.
  host.AdvanceSeconds(30);
  EXPECT_TRUE(InTable(later)) << "an accepted login keeps the ordinary time-out";
}

// Both credentials are right, so nothing but the delay of the address keeps these logins from
// being accepted.
struct DelayCase {
  const char* name;
  wire::Credential credential;
};

class LoginLimitInDelay : public LoginLimitTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(LoginLimitInDelay, EndsAt30SecondsAndAnIamAfterThemEndsAtOnce) {
  StartWithPasswords();
  const std::int64_t opened = host.nowMs();
  // This connection and the next open at the same moment and stay silent. One sends its "iam"
  // shortly before the 30 s are over, the other exactly at 30 s.
  const ConnectionId inDelay = core->OnClientConnected("10.0.0.66", "pc66", true);
  const ConnectionId late = core->OnClientConnected("10.0.0.66", "pc66", true);
  // Eight wrong passwords from 18 s on: the address then waits 8 s, past the limit.
  host.AdvanceSeconds(18);
  Guess("10.0.0.66", 8);
  // The guesses start at 18 s and wait 7 s, so they end soon after 25 s. The 8 s that follow reach
  // past 33 s, and there is still time to send an "iam" before 30 s.
  ASSERT_LT(host.nowMs() - opened, 27000);
  const int checksBefore = checker.checks;
  Bytes(inDelay, wire::BuildIamWith("alice", "WS1", GetParam().credential));
  // Stops the clock 1 ms before the limit whatever time the guesses took, so the next millisecond
  // shows the exact edge.
  host.AdvanceBy(milliseconds(opened + 30000 - host.nowMs() - 1));
  EXPECT_TRUE(InTable(inDelay));
  EXPECT_EQ(Outcome(inDelay), "");
  host.AdvanceBy(milliseconds(1));
  EXPECT_TRUE(Ended(inDelay));
  EXPECT_EQ(EndedLines(), 1);
  EXPECT_TRUE(InTable(late)) << "no \"iam\" yet: the ordinary time-out";

  // No time passes between this "iam" and the check below: the limit has been reached already, so
  // the connection ends while its bytes are being handled.
  Bytes(late, wire::BuildIamWith("alice", "WS1", GetParam().credential));
  EXPECT_TRUE(Ended(late));
  EXPECT_EQ(EndedLines(), 2);
  // Long enough for the 8 s delay to run out, so a check left in the queue would show up in the
  // count.
  host.AdvanceSeconds(40);
  EXPECT_EQ(checker.checks, checksBefore) << "neither was checked";
  EXPECT_TRUE(Received(inDelay, "rejected").empty());
  EXPECT_TRUE(Received(late, "rejected").empty());
  // A user without a password never waits, so nothing limits that login.
  const ConnectionId bob = Connect("10.0.0.66");
  // Bob's "iam" comes 31 s after his connection opened, and from the address that is being slowed
  // down; neither may matter for him.
  host.AdvanceSeconds(31);
  Bytes(bob, Iam("bob", "WS2"));
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(bob), "accepted");
}

INSTANTIATE_TEST_SUITE_P(UserPasswords, LoginLimitInDelay,
                         ::testing::Values(DelayCase{"Password", kRight},
                                           DelayCase{"Token", kLive}),
                         [](const auto& info) { return std::string(info.param.name); });

// With kLiveToken and nine new ones there would be ten, so two have to go: kLiveToken and
// tokens[0]. The two refused tries below stay under the five that start a delay.
TEST_F(UserPasswordTest, AtMostEightTokensPerUserLeastRecentlyUsedGoesFirst) {
  StartWithPasswords();
  std::vector<std::string> tokens;
  for (int i = 0; i < 9; ++i) {
    // Last uses are stored in whole seconds. Two seconds between logins give each token its own
    // time, so which one is the oldest is never a tie.
    host.AdvanceSeconds(2);
    tokens.push_back(TokenOf(LogInWithPassword("WS1", "10.0.0.1")));
    ASSERT_EQ(tokens.back().size(), 64u);
  }
  // kLiveToken was the least recently used of all: gone first, then the first new one.
  const auto tryToken = [&](const std::string& token) {
    const ConnectionId id = Attempt("alice", "WS1", true, {Kind::Token, token}, "10.0.0.1");
    host.AdvanceBy(milliseconds(600));
    return Outcome(id);
  };
  EXPECT_EQ(tryToken(kLiveToken), wire::kIncorrectUserPasswordText);
  EXPECT_EQ(tryToken(tokens[0]), wire::kIncorrectUserPasswordText);
  EXPECT_EQ(tryToken(tokens[1]), "accepted");
  EXPECT_EQ(tryToken(tokens[8]), "accepted");
  core->Stop();
  const std::string file = ReadFile(dir.File("Tokens.dat"));
  // One line for each token: tokens[1] to tokens[8]. The one that expired before the start is not
  // among them.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 8);
}

TEST_F(UserPasswordTest, TokensOfARemovedUserGoWithHimAndNeverServeTheNameAgain) {
  const std::string now = std::to_string(SecondsOf(host.Now()));
  // Bob keeps his token; "zed" was taken out of config.tvl while the Doriradu was stopped.
  StartWithPasswords(false, Sha256Hex(kBobToken) + " " + Hex("bob") + " " + Hex("WS2") + " " + now +
                                "\n" + Sha256Hex(kGhostToken) + " " + Hex("zed") + " " +
                                Hex("WS1") + " " + now + "\n");
  EXPECT_EQ(ReadFile(dir.File("Tokens.dat")).find(Sha256Hex(kGhostToken)), std::string::npos)
      << "forgotten at start";
  // Alice's token must be there now, or its absence after the removal would show nothing.
  ASSERT_NE(ReadFile(dir.File("Tokens.dat")).find(Sha256Hex(kLiveToken)), std::string::npos);

  const ConnectionId manager = LogInManager();
  // The Manager writes the name in another letter case than the config does; her section and her
  // tokens have to go all the same.
  Upload(manager, {wire::BuildLine(wire::setting::kRemoveUser, "ALICE", "", "")});
  host.AdvanceBy(milliseconds(100));
  EXPECT_TRUE(Logged("(ADMINPC) User ALICE deleted"));
  const std::string file = ReadFile(dir.File("Tokens.dat"));
  EXPECT_EQ(file.find(Sha256Hex(kLiveToken)), std::string::npos);
  EXPECT_NE(file.find(Sha256Hex(kBobToken)), std::string::npos);

  // Alice's section comes back with her password (a backup put back while stopped): the
  // old token is still refused.
  ManagerCloses(manager);
  core->Stop();
  core.reset();
  // The same name and the same password come back, so a token line left over in Tokens.dat would
  // fit her again.
  std::string config = kStandardConfig;
  config.insert(config.find("[alice]\r\n") + 9,
                "PasswordHash=" + HashPassword(kAlicePassword, kMinHashIterations) + "\r\n");
  WriteConfig(config);
  engine.Write(ini::kNullMarker, "", "", dir.File("config.tvl"));
  StartManaged();
  const ConnectionId again = Attempt("alice", "WS1", true, {Kind::Token, kLiveToken});
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(again), wire::kIncorrectUserPasswordText);
  EXPECT_EQ(Outcome(LogInWithPassword()), "accepted") << "her password itself works";
}

// Tries a wrong old password, an empty new one and then a proper change, all on one connection.
// Each refusal leaves the old password in force, which is why the next try can use it.
TEST_F(UserPasswordTest, ChangingOwnPassword) {
  StartWithPasswords();
  const ConnectionId id = LogInWithPassword();
  const std::string loginToken = TokenOf(id);
  const auto change = [&](std::string_view oldPw, std::string_view newPw) {
    Bytes(id, wire::BuildSetPassword(oldPw, newPw));
    host.AdvanceBy(milliseconds(100));
  };
  change("guess", "n3w");
  ASSERT_EQ(Received(id, "passwordrefused").size(), 1u);
  EXPECT_EQ(Received(id, "passwordrefused").back().field(1), wire::kIncorrectUserPasswordText);
  // The old password is right here, so the refusal is about the empty new one: users cannot clear
  // their own password this way.
  change(kAlicePassword, "");
  EXPECT_EQ(Received(id, "passwordrefused").back().field(1), wire::kEmptyNewPasswordText);
  change(kAlicePassword, "n3w");
  ASSERT_EQ(Received(id, "passwordchanged").size(), 1u);
  const std::string fresh = TokenOf(id);
  EXPECT_NE(fresh, loginToken);
  const auto& records = host.conn(id).records;
  // The confirmation and the fresh token are the last two records, in this order and with nothing
  // between them.
  EXPECT_EQ(records[records.size() - 2].command(), "passwordchanged");
  EXPECT_EQ(records.back().command(), "token");
  // The tokens from before are forgotten; the fresh one and the new password work.
  for (const auto& [credential, outcome] :
       std::vector<std::pair<wire::Credential, std::string_view>>{
           {{Kind::Token, kLiveToken}, wire::kIncorrectUserPasswordText},
           {{Kind::Token, loginToken}, wire::kIncorrectUserPasswordText},
           {{Kind::Token, fresh}, "accepted"},
           {{Kind::Password, kAlicePassword}, wire::kIncorrectUserPasswordText},
           {{Kind::Password, "n3w"}, "accepted"}}) {
    // Three of the five tries fail, too few to start a delay for the address, so 600 ms is enough
    // for every answer.
    const ConnectionId other = Attempt("alice", "WS1", true, credential, "10.0.0.4");
    host.AdvanceBy(milliseconds(600));
    EXPECT_EQ(Outcome(other), outcome);
  }
  EXPECT_EQ(SavedConfig().find("n3w"), std::string::npos);
  ExpectNoSecretLogged({kAlicePassword, "n3w", fresh, loginToken});
}

TEST_F(UserPasswordTest, ChangingPasswordOnAPlainConnectionIsRefused) {
  StartWithPasswords();
  const ConnectionId id = LogIn("bob", "WS1");
  // Bob has no password, so the old one is empty; the refusal comes from the plain connection
  // alone.
  Bytes(id, wire::BuildSetPassword("", "n3w"));
  host.AdvanceBy(milliseconds(100));
  ASSERT_EQ(Received(id, "passwordrefused").size(), 1u);
  EXPECT_EQ(Received(id, "passwordrefused").back().field(1), wire::kEncryptionNeededText);
  EXPECT_EQ(Value("bob", "PasswordHash"), "");
}

TEST_F(UserPasswordTest, ManagerSetsAndClearsPasswordsOverTlsOnly) {
  StartWithPasswords();
  // Plain manager connection: the line is ignored with one log line.
  ConnectionId manager = LogInManager();
  ASSERT_FALSE(Received(manager, "passwordusers").empty());
  EXPECT_EQ(wire::ParsePasswordUsers(Received(manager, "passwordusers").back()),
            std::vector<std::string>{"alice"});
  Upload(manager, {wire::BuildSetUserPasswordLine("bob", "b0b-pw")});
  host.AdvanceBy(milliseconds(100));
  EXPECT_EQ(Value("bob", "PasswordHash"), "");
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& l) {
                            return l.find("only taken over an encrypted connection") !=
                                   std::string::npos;
                          }),
            1);
  ManagerCloses(manager);

  manager = management().OnConnected("10.0.0.50", "10.0.0.50", true);
  SendPassword(manager, "secret");
  host.AdvanceBy(milliseconds(400));
  // One upload sets a password and clears another. From the Manager an empty password means that
  // the user has none from now on, while a user's own change to an empty one is refused.
  Upload(manager, {wire::BuildSetUserPasswordLine("bob", "b0b-pw"),
                   wire::BuildSetUserPasswordLine("alice", "")});
  host.AdvanceBy(milliseconds(100));
  EXPECT_TRUE(IsPasswordHash(Value("bob", "PasswordHash")));
  EXPECT_EQ(Value("alice", "PasswordHash"), "");
  EXPECT_EQ(wire::ParsePasswordUsers(Received(manager, "passwordusers").back()),
            std::vector<std::string>{"bob"});
  // Alice's token went with her password: she now logs in without any.
  const ConnectionId alice = Attempt("alice", "WS1", true, {Kind::Token, kLiveToken});
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(alice), "accepted");
  // Alice's token was the last one left, and her login just now brought no new one. Bob logs in
  // only after this check, as his password login would add a line.
  EXPECT_EQ(ReadFile(dir.File("Tokens.dat")), "");
  const ConnectionId bob = Attempt("bob", "WS2", true, {Kind::Password, "b0b-pw"});
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(bob), "accepted");
  // The options dump says that bob has a password, never the hash.
  ManagerSends(manager, wire::BuildOptionsDumpRequest());
  host.AdvanceBy(milliseconds(100));
  const std::string dump(Received(manager, "optionsdump").back().field(1));
  EXPECT_NE(dump.find("PasswordHash=set"), std::string::npos);
  EXPECT_EQ(dump.find("$pbkdf2"), std::string::npos);
  EXPECT_EQ(SavedConfig().find("b0b-pw"), std::string::npos);
  ExpectNoSecretLogged({"b0b-pw", kAlicePassword, kLiveToken});
}

// The clock stands still during both loops, so all 60 logins fall into one second: 120 lines, of
// which 20 are logged and 100 left out.
TEST_F(UserPasswordTest, LinesAPeerCausesAreLimitedPerSource) {
  StartWithPasswords();
  const auto count = [&](const std::string& text) {
    return std::count_if(logged.begin(), logged.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // Each refused login of an unknown name logs two lines: ten fit in the second's twenty.
  for (int i = 0; i < 10; ++i) Attempt("mallory", "WS1", false, {}, "10.0.0.66");
  EXPECT_EQ(count("mallory"), 20);
  for (int i = 0; i < 50; ++i) Attempt("mallory", "WS1", false, {}, "10.0.0.66");
  EXPECT_EQ(count("mallory"), 20);
  // Another source meanwhile: every line of its login is there.
  const ConnectionId bob = Attempt("bob", "WS1", false, {}, "10.0.0.7");
  host.AdvanceBy(milliseconds(600));
  EXPECT_EQ(Outcome(bob), "accepted");
  EXPECT_EQ(count("Validating bob's connection request"), 1);
  EXPECT_EQ(count("Accepted bob"), 1);
  // A second later the source has its share again.
  host.AdvanceBy(milliseconds(400));
  // 600 + 400 ms make the full second, so both lines of this login are logged and the count goes
  // from 20 to 22.
  Attempt("mallory", "WS1", false, {}, "10.0.0.66");
  EXPECT_EQ(count("mallory"), 22);
  EXPECT_EQ(count("more lines from"), 0);
  host.AdvanceSeconds(60);
  EXPECT_EQ(count("100 more lines from 10.0.0.66 were not logged"), 1);
  // One summary in all: bob's address had no line left out and gets none.
  EXPECT_EQ(count("more lines from"), 1);
}

// 30 logins make 60 lines, of which 20 are logged and 40 left out. Stop comes after 30 s, before
// the summary is due, and has to write it itself.
TEST_F(UserPasswordTest, LinesLeftOutAreSummedUpAtStopIfTheirMinuteHasNotCome) {
  StartWithPasswords();
  for (int i = 0; i < 30; ++i) Attempt("mallory", "WS1", false, {}, "10.0.0.66");
  host.AdvanceSeconds(30);
  core->Stop();
  EXPECT_TRUE(Logged("40 more lines from 10.0.0.66 were not logged"));
  // Goes past the time when the summary would have been due, to show that it is not written a
  // second time.
  host.AdvanceSeconds(60);
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& l) { return l.find("more lines") != l.npos; }),
            1);
}

// The test leaves out StartWithPasswords, so the fixture adds no such line and the core starts
// with its default.
TEST_F(UserPasswordTest, RequirePasswordsIsWrittenAtFirstStart) {
  StartManaged();
  EXPECT_NE(SavedConfig().find("RequirePasswords=False"), std::string::npos);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
