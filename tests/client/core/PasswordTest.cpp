// Passwords and the kept token: field 3 of "iam", the password reasons of "rejected", the
// token the Doriradu hands out, and the user's password change.
#include <gtest/gtest.h>

#include <map>

#include "ClientCoreFixture.h"
#include "common/wire/PasswordMessages.h"

namespace tovalo::client::testing {
namespace {

const std::string kToken1(64, 'a');
const std::string kToken2 = std::string(32, '0') + std::string(32, 'F');

// Keeps tokens in memory, as the platform's store would between runs.
class MemoryTokens : public TokenKeeper {
 public:
  std::string Load(const std::string& server, const std::string& login) override {
    ++loads;
    auto it = kept.find(server + "|" + login);
    return it == kept.end() ? std::string() : it->second;
  }
  void Save(const std::string& server, const std::string& login,
            const std::string& token) override {
    kept[server + "|" + login] = token;
  }
  void Forget(const std::string& server, const std::string& login) override {
    kept.erase(server + "|" + login);
  }
  std::map<std::string, std::string> kept;
  int loads = 0;
};

class PasswordTest : public ClientCoreTest {
 protected:
  void OnPasswordNeeded(const std::string& reason) override { reasons.push_back(reason); }
  void OnPasswordChangeAnswer(bool changed, const std::string& reason) override {
    answers.emplace_back(changed, reason);
  }
  void Start(bool encrypted = true) {
    host.encrypted = encrypted;
    core = std::make_unique<ClientCore>(host, config, [this] { return randomValue; });
    core->setEvents(this);
    core->setTokenKeeper(&tokens);
    core->Start();
  }
  // Connects and answers "identify"; field 3 of the "iam" sent.
  std::string Identify() {
    Connects();
    Bytes(Rec("identify"));
    const auto iams = host.Sent("iam");
    return iams.empty() ? "<none>" : std::string(iams.back().field(3));
  }
  void Accept() { Bytes(Rec("accepted", "\xA4\xA4True", "Alice")); }

  MemoryTokens tokens;
  std::vector<std::string> reasons;
  std::vector<std::pair<bool, std::string>> answers;
};

// Every password reason opens the Login dialog with the password box instead of the
// "rejected" box and the exit; other reasons keep the old behaviour.
TEST_F(PasswordTest, PasswordReasonsAskForThePasswordInsteadOfExiting) {
  for (std::string_view reason : {wire::kPasswordRequiredText, wire::kEncryptionNeededText,
                                  wire::kPasswordNeededText, wire::kIncorrectUserPasswordText}) {
    SCOPED_TRACE(reason);
    reasons.clear();
    notices.clear();
    dialog.clear();
    exits = 0;
    Start();
    Identify();
    Bytes(Rec("rejected", reason));
    EXPECT_EQ(reasons, std::vector<std::string>{std::string(reason)});
    EXPECT_TRUE(core->passwordAsked());
    EXPECT_FALSE(core->state().rejected);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(exits, 0);
    // The Doriradu's close that follows opens no reconnect dialog.
    PeerCloses();
    core->OnSocketError(10054);
    EXPECT_TRUE(dialog.empty());
  }
  // Any other reason: the box, then the exit.
  Start();
  Identify();
  Bytes(Rec("rejected", "Incorrect password!"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].exitAfter);
}

// The password goes in field 3 only over an encrypted connection; the token it earns is kept
// and logs in at every reconnection and the next start without asking.
TEST_F(PasswordTest, PasswordLoginKeepsTheTokenForReconnectAndNextStart) {
  Start();
  EXPECT_EQ(Identify(), "");
  Bytes(Rec("rejected", wire::kPasswordNeededText));
  const std::size_t connectsBefore = host.connects.size();
  EXPECT_EQ(core->LogInWithPassword("alice", "s3cret \xE9"), "");
  EXPECT_EQ(host.connects.size(), connectsBefore + 1);  // a fresh try at once
  EXPECT_EQ(Identify(), "pw:s3cret \xE9");
  Accept();
  Bytes(Rec("token", kToken1, "2027/01/17 09:05:03"));
  EXPECT_EQ(tokens.kept["doriradu1|alice"], kToken1);

  // A reconnection logs in with the token, never the password again.
  PeerCloses();
  host.AdvanceSeconds(60);
  EXPECT_EQ(Identify(), "tk:" + kToken1);
  Accept();
  EXPECT_TRUE(reasons.size() == 1u);

  // The next start too.
  core.reset();
  host = FakeClientHost{};
  Start();
  EXPECT_EQ(Identify(), "tk:" + kToken1);
  Accept();
  EXPECT_TRUE(core->state().accepted);
  EXPECT_EQ(reasons.size(), 1u);
}

// Nothing secret leaves over a plain connection: the token stays home and the password is
// not sent; the Doriradu's reason is shown again.
TEST_F(PasswordTest, PlainConnectionSendsNeitherTokenNorPassword) {
  tokens.kept["doriradu1|alice"] = kToken1;
  Start(/*encrypted=*/false);
  EXPECT_EQ(Identify(), "");
  Bytes(Rec("rejected", wire::kEncryptionNeededText));
  EXPECT_EQ(core->LogInWithPassword("alice", "s3cret"), "");
  EXPECT_EQ(Identify(), "");
  EXPECT_EQ(host.sentBytes.find("s3cret"), std::string::npos);
  // A "token" on a plain connection is not kept.
  Bytes(Rec("token", kToken2, "2027/01/17 09:05:03"));
  EXPECT_EQ(tokens.kept["doriradu1|alice"], kToken1);
}

// A refused token is forgotten and the password asked for; a malformed token is never kept.
TEST_F(PasswordTest, RefusedTokenForgottenAndMalformedTokenIgnored) {
  tokens.kept["doriradu1|alice"] = kToken1;
  Start();
  EXPECT_EQ(Identify(), "tk:" + kToken1);
  Bytes(Rec("rejected", wire::kIncorrectUserPasswordText));
  EXPECT_FALSE(tokens.kept.contains("doriradu1|alice"));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(core->LogInWithPassword("alice", "right"), "");
  EXPECT_EQ(Identify(), "pw:right");
  Accept();
  for (std::string bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                          std::string(), std::string(63, 'a') + "\n"}) {
    Bytes(Rec("token", bad, "2027/01/17 09:05:03"));
    EXPECT_FALSE(tokens.kept.contains("doriradu1|alice")) << bad;
  }
}

// A password the record cannot carry unchanged is refused before anything is sent;
// closing the dialog ends the program as "rejected" did.
TEST_F(PasswordTest, UnsendablePasswordRefusedAndDeclineExits) {
  Start();
  Identify();
  Bytes(Rec("rejected", wire::kPasswordNeededText));
  const std::size_t connects = host.connects.size();
  for (std::string bad : {std::string("a\xDE"
                                      "b"),
                          std::string("a\x9C"), std::string("a\nb"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(core->LogInWithPassword("alice", bad).empty());
    EXPECT_TRUE(core->passwordAsked());
  }
  EXPECT_EQ(host.connects.size(), connects);
  core->DeclinePassword();
  EXPECT_EQ(exits, 1);
}

// Change Password: "setpassword" [old, new] over an encrypted connection once accepted;
// the answers reach the windows; a fresh token replaces the kept one.
TEST_F(PasswordTest, ChangePasswordRecordsAndAnswers) {
  tokens.kept["doriradu1|alice"] = kToken1;
  Start();
  Identify();
  Accept();
  EXPECT_EQ(core->ChangePassword("old", ""), wire::kEmptyNewPasswordText);
  EXPECT_FALSE(core->ChangePassword("old", "a\xDE").empty());
  EXPECT_TRUE(host.Sent("setpassword").empty());
  EXPECT_EQ(core->ChangePassword("old", "new"), "");
  const auto sent = host.Sent("setpassword");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field(1), "old");
  EXPECT_EQ(sent[0].field(2), "new");
  EXPECT_EQ(sent[0].field(3), "");
  Bytes(Rec("passwordchanged"));
  Bytes(Rec("token", kToken2, "2027/01/17 09:05:03"));
  EXPECT_EQ(tokens.kept["doriradu1|alice"], kToken2);
  Bytes(Rec("passwordrefused", wire::kIncorrectUserPasswordText));
  const std::vector<std::pair<bool, std::string>> want{
      {true, ""}, {false, std::string(wire::kIncorrectUserPasswordText)}};
  EXPECT_EQ(answers, want);
  EXPECT_EQ(exits, 0);

  // On a plain connection nothing is sent.
  core.reset();
  host = FakeClientHost{};
  Start(/*encrypted=*/false);
  Identify();
  Accept();
  EXPECT_EQ(core->ChangePassword("old", "new"), wire::kEncryptionNeededText);
  EXPECT_TRUE(host.Sent("setpassword").empty());
}

}  // namespace
}  // namespace tovalo::client::testing
