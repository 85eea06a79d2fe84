// "iam": the three refusals, the stale-row replacement and the acceptance.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/ConnectionTable.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

// The station list holds a leading, a doubled and a trailing comma, and one name in upper and one
// in lower case. A parser has to get past the empty items and still find both names: PC2 is let in
// through "pc2", while PC3 is refused.
const char* const kLimitingConfig =
    "[#General]\r\nBeep=False\r\nWorkstationLimiting=True\r\nWorkstations=,PC1,,pc2,\r\n"
    "[alice]\r\nAlias=Alice\r\n[bob]\r\nAlias=Bobby";

// One refused login. With earlierLogin set, that user logs in first from earlierStation and must
// keep the connection when the second login is refused.
struct RefusalCase {
  const char* name;
  const char* config;        // nullptr: the standard one
  const char* earlierLogin;  // logged in first (or nullptr)
  const char* earlierStation;
  const char* login;
  const char* workstation;
  const char* reason;
  // Compared as a whole list, so one extra event or a changed order fails the case.
  std::vector<std::string> events;  // after "Validating ..."
  // gtest finds this friend through the argument's type and prints the case's name instead of a
  // dump of the struct's bytes.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Refusal : public DoriraduCoreTest, public ::testing::WithParamInterface<RefusalCase> {};

// The test takes counts before the refused login and compares afterwards, so that what the watcher
// and the earlier login caused is not charged to the refusal.
TEST_P(Refusal, SendsRejectedLogsClosesAndDoesNotBroadcast) {
  const RefusalCase& c = GetParam();
  if (c.config != nullptr) WriteConfig(c.config);
  StartCore();
  const ConnectionId watcher = Connect();  // sees every broadcast
  ConnectionId earlier{};
  if (c.earlierLogin != nullptr) earlier = LogIn(c.earlierLogin, c.earlierStation);
  // A login's broadcast comes 5 s later. Without this wait, the earlier login's list would arrive
  // after the count below and look like a broadcast caused by the refusal.
  host.AdvanceSeconds(10);
  const std::size_t listsBefore = Received(watcher, "userlist").size();
  // Remembers where the log stands, so that the comparison below starts with the first event of
  // the refused login.
  const std::size_t eventsBefore = Events().size();

  const ConnectionId id = Connect();
  Bytes(id, Iam(c.login, c.workstation));
  const auto rejected = Received(id, "rejected");
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(rejected[0].field(1), c.reason);
  EXPECT_TRUE(InTable(id)) << "pending events are handled before the removal";
  host.RunPending();
  EXPECT_FALSE(InTable(id));
  EXPECT_TRUE(host.conn(id).closedByCore);

  // The login appears in the event with the letters the client sent, so the second case expects
  // "ALICE" although "alice" logged in before.
  std::vector<std::string> expected{std::string("Validating ") + c.login + "'s connection request"};
  expected.insert(expected.end(), c.events.begin(), c.events.end());
  const auto events = Events();
  EXPECT_EQ(std::vector<std::string>(events.begin() + eventsBefore, events.end()), expected);

  // Twice the 5 s delay of a login's broadcast, so a list wrongly scheduled by the refusal would
  // have reached the watcher by now.
  host.AdvanceSeconds(10);
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore) << "no broadcast";
  if (c.earlierLogin != nullptr) {
    EXPECT_TRUE(InTable(earlier)) << "the earlier connection stays";
    EXPECT_TRUE(host.conn(earlier).open);
  }
}

// In the second case the login differs from the earlier one in case alone and still counts as the
// same user. The text names PC1, where the first login sits, and not PC2, where the refused one
// came from.
INSTANTIATE_TEST_SUITE_P(
    DoriraduValidation, Refusal,
    ::testing::Values(
        RefusalCase{"NotRegistered",
                    nullptr,
                    nullptr,
                    nullptr,
                    "mallory",
                    "PC1",
                    "mallory is not have a registered user name. Please contact your system "
                    "administrator.",
                    {"Rejected mallory's connection request"}},
        RefusalCase{"SecondWorkstation",
                    nullptr,
                    "alice",
                    "PC1",
                    "ALICE",
                    "PC2",
                    "Your user name is already logged in on PC1. You cannot run Tovalo2 using "
                    "the same user name from different workstations. Press OK to exit Tovalo2.",
                    {"ALICE was already logged on at PC1"}},
        RefusalCase{"WorkstationNotAllowed",
                    kLimitingConfig,
                    nullptr,
                    nullptr,
                    "bob",
                    "PC3",
                    "This is not a valid workstation to run Tovalo2 from. Please contact your "
                    "system administrator.",
                    {"Rejected bob from the workstation PC3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the two stages of a login: "accepted" goes out while the bytes are handled, and the new
// user's own list follows once the pending events run.
TEST_F(DoriraduCoreTest, AcceptanceSendsSavedValuesBeepAliasThenTheUserList) {
  StartCore();
  const ConnectionId waiting = Connect();
  const ConnectionId id = Connect();
  Bytes(id, Iam("ALICE", "pc1"));
  const auto accepted = Received(id, "accepted");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].field(1), "S1\xA4M1\xA4True");
  EXPECT_EQ(accepted[0].field(2), "Alice");
  EXPECT_EQ(accepted[0].field(3), "");
  EXPECT_TRUE(Received(id, "userlist").empty()) << "pending events come first";

  host.RunPending();
  const auto lists = Received(id, "userlist");
  ASSERT_EQ(lists.size(), 1u);
  // The literals are split because a hex escape takes in every hex digit after it: "\xDFA" would
  // be read as one escape that is too large. The unverified connection is listed by a fixed text,
  // ahead of Alice because it connected first.
  EXPECT_EQ(lists[0].field(1),
            "Awaiting verification\xDF"
            "Alice\xDF");
  EXPECT_EQ(lists[0].field(2),
            "Alice\xDF"
            "Bobby\xDF"
            "Carol\xDF");
  EXPECT_EQ(lists[0].field(3),
            "Boss phone\xDF"
            "Van\xDF");
  EXPECT_TRUE(Received(waiting, "userlist").empty()) << "the broadcast comes later";

  const ConnectionRow* row = core->connections().Find(id);
  // The row takes the alias as its username, but keeps the workstation and the login exactly as
  // they were sent.
  EXPECT_EQ(row->username, "Alice");
  EXPECT_EQ(row->workstation, "pc1");
  EXPECT_EQ(row->timeoutText(), "600");
  EXPECT_TRUE(row->validated);
  EXPECT_EQ(row->login, "ALICE");
  const auto events = Events();
  // Only the last three events are compared, so whatever the start and the two connections logged
  // before does not matter.
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"Validating ALICE's connection request",
                                      "Accepted ALICE under the alias Alice",
                                      "Notifying users of Alice's connection"}));
}

// Both saved values are empty, yet their separators stay, so the beep switch is still the third
// part. "Beep=0" is sent as "False".
TEST_F(DoriraduCoreTest, UserWithoutSavedValuesGetsTwoSeparatorsAndTheBeepSwitch) {
  WriteConfig("[#General]\r\nBeep=0\r\n[carol]\r\nAlias=Carol");
  StartCore();
  const ConnectionId id = LogIn("carol", "PC7");
  const auto accepted = Received(id, "accepted");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].field(1),
            "\xA4\xA4"
            "False");
}

// The section has no Alias line, so the user's name is empty. An empty name still takes up an
// entry: a lone mark is a list of one, and the second list holds the empty name and then Erin.
TEST_F(DoriraduCoreTest, UserWithoutAliasLogsInUnderTheEmptyName) {
  WriteConfig("[#General]\r\n[dave]\r\nSettings=x\r\n[erin]\r\nAlias=Erin");
  StartCore();
  const ConnectionId id = LogIn("dave", "PC7");
  ASSERT_EQ(Received(id, "accepted").size(), 1u);
  EXPECT_EQ(Received(id, "accepted")[0].field(2), "");
  EXPECT_EQ(Received(id, "userlist")[0].field(1), "\xDF");
  EXPECT_EQ(Received(id, "userlist")[0].field(2),
            "\xDF"
            "Erin\xDF");
  EXPECT_TRUE(Logged("Accepted dave under the alias "));
}

// "PC2" has to match the entry "pc2".
TEST_F(DoriraduCoreTest, WorkstationLimitingAllowsListedNamesInAnyCase) {
  WriteConfig(kLimitingConfig);
  StartCore();
  const ConnectionId id = LogIn("alice", "PC2");
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
}

TEST_F(DoriraduCoreTest, WithoutWorkstationLimitingAnyWorkstationIsAccepted) {
  StartCore();
  const ConnectionId id = LogIn("bob", "SOMEWHERE-ELSE");
  EXPECT_EQ(Received(id, "accepted").size(), 1u);
}

// The same user and workstation mean a replacement instead of a refusal. The time steps then show
// that one list is broadcast for both the removal and the login.
TEST_F(DoriraduCoreTest, ReconnectFromTheSameWorkstationReplacesTheStaleRow) {
  StartCore();
  const ConnectionId watcher = Connect();
  const ConnectionId old = LogIn("alice", "PC1");
  host.AdvanceSeconds(10);
  const std::size_t oldRecords = host.conn(old).records.size();
  const std::size_t listsBefore = Received(watcher, "userlist").size();

  const ConnectionId fresh = Connect();
  // Both the name and the workstation differ in case from the first login, and the old row must
  // still be recognised.
  Bytes(fresh, Iam("Alice", "pc1"));
  // The old row is gone before the pending events run, unlike a refused connection, which stays in
  // the table until then.
  EXPECT_FALSE(InTable(old));
  EXPECT_TRUE(host.conn(old).closedByCore);
  ASSERT_EQ(host.conn(old).records.size(), oldRecords + 1) << "only the reason goes to the old row";
  const auto& replaced = host.conn(old).records.back();
  EXPECT_EQ(replaced.field(0), "replaced");
  EXPECT_EQ(replaced.field(1), "pc1") << "the new connection's workstation, as it sent it";
  EXPECT_EQ(replaced.field(2), "");
  EXPECT_EQ(replaced.field(3), "");
  EXPECT_TRUE(Received(fresh, "accepted").empty()) << "pending events come first";
  host.RunPending();
  EXPECT_EQ(Received(fresh, "accepted").size(), 1u);
  EXPECT_TRUE(Logged("Removing old reference for Alice"));

  host.AdvanceSeconds(4);  // within the login's 5 s: the replacement itself broadcasts nothing
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore);
  host.AdvanceSeconds(1);
  EXPECT_EQ(Received(watcher, "userlist").size(), listsBefore + 1) << "the login's broadcast";
  // Alice appears once, so the old row left no second entry. The other entry is the watcher
  // itself, which never logs in.
  EXPECT_EQ(Received(watcher, "userlist").back().field(1),
            "Awaiting verification\xDF"
            "Alice\xDF");
}

// The two logins differ in case from each other, and the alias resembles neither. The second comes
// from PC2, so it must be refused and not treated as a reconnect.
TEST_F(DoriraduCoreTest, AliasIsRecognisedAsConnectedWhateverTheLoginsCase) {
  WriteConfig("[#General]\r\n[jsmith]\r\nAlias=John");
  StartCore();
  const ConnectionId first = LogIn("JSmith", "PC1");
  const ConnectionId second = LogIn("jsmith", "PC2");
  EXPECT_EQ(Received(second, "rejected").size(), 1u);
  EXPECT_TRUE(InTable(first));
  EXPECT_TRUE(Logged("jsmith was already logged on at PC1"));
}

// The name shown comes from the alias in the configuration, whatever name the client puts into the
// third field.
TEST_F(DoriraduCoreTest, FieldThreeOfIamIsIgnored) {
  StartCore();
  const ConnectionId id = Connect();
  Bytes(id, wire::BuildRecord("iam", "bob", "PC2", "Somebody Else"));
  host.RunPending();
  EXPECT_EQ(Received(id, "accepted")[0].field(2), "Bobby");
}

}  // namespace
}  // namespace tovalo::doriradu::testing
