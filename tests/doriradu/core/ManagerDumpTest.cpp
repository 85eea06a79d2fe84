// What the Manager is sent: the directory dump, the options dump, and the disconnection of
// a user on its request.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "common/wire/Separators.h"
#include "doriradu/core/OptionsDump.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;

TEST_F(ManagerTest, DirectoryDumpOfAKnownDirectory) {
  StartManaged();
  LogIn("bob", "PC2");
  Connect();  // awaiting verification
  const ConnectionId id = LogInManager();
  const auto accepted = Received(id, "accepted");
  ASSERT_EQ(accepted.size(), 1u);
  // The dump is six groups, each closed by \x9D, and inside a group each entry is closed by its
  // own separator, the last entry included. The literals are cut after the separators because a
  // hex escape takes in every hex digit that follows: "\xB5bob" would read the b of bob as part of
  // the number.
  EXPECT_EQ(accepted[0].field(1),
            "alice\xB5"
            "bob\xB5"
            "carol\xB5\x9D"
            "Alice\xB5"
            "Bobby\xB5"
            "Carol\xB5\x9D"
            "Yes\xB5"
            "No\xB5"
            "No\xB5\x9D"
            "Bobby\xDF"
            "Awaiting verification\xDF\x9D"
            "PC1\x8C"
            "PC2\x8C\x9D"
            "False\x8C"
            "5124\x8C\x8C\x8C"
            "0\x8C\x8C"
            "True\x8C\x9D");
  // The count includes the command word at index 0, so the dump is followed by two more fields.
  EXPECT_EQ(accepted[0].fields.size(), 4u);
}

TEST_F(ManagerTest, DirectoryDumpOfAnEmptyDirectory) {
  WriteConfig(
      "[#General]\r\nServerPort=5124\r\nBeep=False\r\nWorkstationLimiting=True\r\n"
      "Password=secret");
  WriteMobiles("");
  StartManaged();
  const ConnectionId id = LogInManager();
  const auto accepted = Received(id, "accepted");
  ASSERT_EQ(accepted.size(), 1u);
  // Five empty groups still send their closing \x9D, so the settings stay in sixth place. Their
  // first value is WorkstationLimiting and their last is Beep, which the file above sets to True
  // and False.
  EXPECT_EQ(accepted[0].field(1),
            "\x9D\x9D\x9D\x9D\x9D"
            "True\x8C"
            "5124\x8C\x8C\x8C"
            "0\x8C\x8C"
            "False\x8C\x9D");
}

TEST_F(ManagerTest, OptionsDumpIsTheSavedFileWithoutThePassword) {
  StartManaged();
  const ConnectionId id = LogInManager();
  ManagerSends(id, wire::BuildOptionsDumpRequest());
  host.RunPending();
  const auto dumps = Received(id, "optionsdump");
  ASSERT_EQ(dumps.size(), 1u);
  const std::string_view text = dumps[0].field(1);
  EXPECT_NE(text.find("[#General]\r\n"), std::string::npos);
  // The key stays in the dump with nothing after the equals sign; only the value is taken out.
  EXPECT_NE(text.find("Password=\r\n"), std::string::npos);
  // StartManaged has turned the clear-text password into a hash by now, so both forms are searched
  // for: this one finds a leaked hash, the next a leaked clear text.
  EXPECT_EQ(text.find("$pbkdf2"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_NE(text.find("[alice]\r\nAlias=Alice"), std::string::npos);
  EXPECT_TRUE(Logged("Dumping options to remote manager"));
}

TEST(WithoutManagerPassword, RemovesOnlyTheGeneralPasswordValue) {
  // A Password key in a user's section keeps its value. The cut is made after the first equals
  // sign, so " a=b" goes as a whole, while the indent, the spelling of the key and the line ends,
  // \r\n or a bare \n, stay as they were.
  const struct {
    std::string in, out;
  } cases[] = {
      {"[#General]\r\nPassword=abc\r\n[u]\r\nPassword=kept",
       "[#General]\r\nPassword=\r\n[u]\r\nPassword=kept"},
      {"[#GENERAL]\r\n  password = a=b", "[#GENERAL]\r\n  password ="},
      {"[x]\r\nA=1\r\n[#general]\nPassword=z\n", "[x]\r\nA=1\r\n[#general]\nPassword=\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutManagerPassword(c.in), c.out) << c.in;
}

TEST_F(ManagerTest, DisconnectUserIgnoresCaseLogsTwiceAndDropsAPeerThatStays) {
  StartManaged();
  const ConnectionId bob = LogIn("bob", "PC2");
  const ConnectionId watcher = LogIn("alice", "PC1");
  host.AdvanceSeconds(6);
  const ConnectionId id = LogInManager();
  // The request names the alias, not the user name "bob", and in other letter case than the
  // directory has it.
  ManagerSends(id, wire::BuildDisconnectUser("BOBBY"));
  host.RunPending();
  ASSERT_EQ(Received(bob, "rejected").size(), 1u);
  EXPECT_EQ(Received(bob, "rejected")[0].fields,
            (std::vector<std::string>{"rejected", "", "", ""}));
  // The first line logs the name as the Manager sent it, the second the name of the connection
  // that was found.
  EXPECT_TRUE(Logged("Disconnecting BOBBY"));
  EXPECT_TRUE(Logged("Disconnecting Bobby"));
  EXPECT_TRUE(InTable(bob));
  const std::size_t lists = Received(watcher, "userlist").size();
  // The rejected peer has 5000 ms to leave by itself. RunPending did not move the clock, so 4999
  // ms leaves it in the table and one more drops it, with a single new user list.
  host.AdvanceBy(milliseconds(4999));
  EXPECT_TRUE(InTable(bob));
  host.AdvanceBy(milliseconds(1));
  EXPECT_FALSE(InTable(bob));
  EXPECT_TRUE(host.conn(bob).closedByCore);
  EXPECT_EQ(Received(watcher, "userlist").size(), lists + 1);
  EXPECT_TRUE(Received(id, "disconnectuser").empty());
}

TEST_F(ManagerTest, DisconnectUserOfNobodyLogsOneLine) {
  StartManaged();
  const ConnectionId id = LogInManager();
  logged.clear();
  ManagerSends(id, wire::BuildDisconnectUser("Ghost"));
  host.RunPending();
  int lines = 0;
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  for (const std::string& e : Events())
    if (e.rfind("Disconnecting", 0) == 0) ++lines;
  // With no connection to match, only the line with the requested name is written, not the second
  // one of the test above.
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace tovalo::doriradu::testing

namespace tovalo::doriradu::testing {
namespace {

// Client output limits do not apply to the manager connection: an options dump of several
// MiB to a Manager that reads slowly keeps its own pacing.
TEST_F(ManagerTest, SlowManagerIsNotHeldToTheClientOutputLimits) {
  StartManaged();
  const ConnectionId id = LogInManager();
  host.countPending = true;
  // Set by hand, as if 9 MiB were already waiting. The dump adds to it because countPending is on,
  // and nothing lowers it again, so the backlog lasts through all 70 s.
  host.conn(id).pending = 9 * 1024 * 1024;
  ManagerSends(id, wire::BuildOptionsDumpRequest());
  host.AdvanceSeconds(70);
  EXPECT_EQ(Received(id, "optionsdump").size(), 1u);
  EXPECT_FALSE(host.conn(id).closedByCore);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
