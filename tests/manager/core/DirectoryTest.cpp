// The grids' rows from the dump of "accepted", and the Connected column.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/Separators.h"
#include "manager/core/Directory.h"

namespace tovalo::manager::testing {
namespace {

using Rows = std::vector<UserRow>;

TEST_F(CoreFixture, EmptyDirectoryFillsNothingAndReadsTheSettings) {
  // Five empty pieces, then the seven items.
  std::string dump(5, wire::kLineSeparator);
  // The first item is workstation limiting, the second the client port and the last the beep; the
  // empty items between them must keep their places. The literals are split because a hex escape
  // takes in every hex digit after it, so the 5 of 5124 would join \x8C.
  dump +=
      "False\x8C"
      "5124\x8C\x8C\x8C"
      "0\x8C\x8C"
      "True\x8C";
  dump += wire::kLineSeparator;
  ASSERT_FALSE(core.Connect("localhost", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildRecord("accepted", dump));
  EXPECT_TRUE(core.directory().users().empty());
  EXPECT_TRUE(core.directory().workstations().empty());
  EXPECT_FALSE(core.settings().workstationLimiting);
  EXPECT_EQ(core.settings().clientPort, "5124");
  EXPECT_TRUE(core.settings().globalBeep);
  EXPECT_FALSE(core.changesPending());
}

// Logins, aliases and flags are separate lists matched by position. The aliases split into A, an
// empty one and C; if the empty one were skipped, C would move to login b and c would have none.
TEST(DirectoryFill, EmptyAliasInTheMiddleKeepsTheRowsAfterItInLine) {
  const std::string dump = std::string(
                               "a\xB5"
                               "b\xB5"
                               "c\xB5\x9D") +
                           "A\xB5\xB5"
                           "C\xB5\x9D" +
                           "No\xB5"
                           "Yes\xB5"
                           "No\xB5\x9D" +
                           "\x9D" + "\x9D" +
                           "False\x8C"
                           "1\x8C\x8C\x8C"
                           "0\x8C\x8C"
                           "False\x8C\x9D";
  Directory directory;
  directory.Fill(wire::ParseDirectoryDump(dump));
  EXPECT_EQ(directory.users(),
            (Rows{{"a", "A", "No", "No"}, {"b", "", "Yes", "No"}, {"c", "C", "No", "No"}}));
}

// The comparison ignores case, so ALICE marks Alice. In a dump the connected names are aliases
// only, so Robert is not marked although his login is listed.
TEST(DirectoryFill, ConnectedListMarksByAliasOnly) {
  wire::DirectoryDump dump;
  dump.users = {{"demo1", "Alice", "No"}, {"bob", "Robert", "No"}};
  dump.connected = {"ALICE", "bob"};  // "bob" is a login, not an alias
  Directory directory;
  directory.Fill(dump);
  EXPECT_EQ(directory.users()[0].connected, "Yes");
  EXPECT_EQ(directory.users()[1].connected, "No");
}

// Aliases are compared whole: neither Al, a prefix of Alice, nor Alicia, which shares its first
// letters, is marked.
TEST(MarkConnected, PrefixOfAConnectedAliasIsNotConnected) {
  Directory directory;
  wire::DirectoryDump dump;
  dump.users = {{"u1", "Al", "No"}, {"u2", "Alice", "No"}, {"u3", "Alicia", "No"}};
  directory.Fill(dump);
  directory.MarkConnected({"Alice"}, true);
  EXPECT_EQ(directory.users()[0].connected, "No");
  EXPECT_EQ(directory.users()[1].connected, "Yes");
  EXPECT_EQ(directory.users()[2].connected, "No");
}

// The second argument decides whether logins count as well: with false, DEMO1 finds no alias and
// the row stays at No; with true, the same name marks it.
TEST(MarkConnected, ByNameMatchesTheLoginToo) {
  Directory directory;
  wire::DirectoryDump dump;
  dump.users = {{"demo1", "Alice", "No"}, {"demo2", "Bob", "No"}};
  directory.Fill(dump);
  directory.MarkConnected({"DEMO1"}, false);
  EXPECT_EQ(directory.users()[0].connected, "No");
  directory.MarkConnected({"DEMO1"}, true);
  EXPECT_EQ(directory.users()[0].connected, "Yes");
  EXPECT_EQ(directory.users()[1].connected, "No");
}

// Folding must go beyond ASCII: the byte C9 in the alias and E9 in the list are the capital and
// the small form of one letter.
TEST(MarkConnected, AccentedCapitalsFoldAsTheDoriraduFoldsThem) {
  Directory directory;
  wire::DirectoryDump dump;
  dump.users = {{"u", "\xC9lise", "No"}};  // Élise in Windows-1252
  directory.Fill(dump);
  directory.MarkConnected({"\xE9lise"}, true);
  EXPECT_EQ(directory.users()[0].connected, "Yes");
}

// A user added here shows as pending until the next list of connected users, which rewrites the
// column for every row: No while zed is missing from the list, Yes once it is there, whatever its
// case.
TEST_F(CoreFixture, AddPendingStaysUntilConnectedUsersAndIsThenOverwritten) {
  LogIn();
  ASSERT_FALSE(core.AddUser({"demo9", "Zed", false}));
  EXPECT_EQ(core.directory().FindUser("demo9")->connected, "Add Pending");
  core.OnBytes(wire::BuildConnectedUsers({"Alice"}));
  EXPECT_EQ(core.directory().FindUser("demo9")->connected, "No");
  core.OnBytes(wire::BuildConnectedUsers({"Alice", "zed"}));
  EXPECT_EQ(core.directory().FindUser("demo9")->connected, "Yes");
  // One call for each of the two lists; the login and the added user do not count here.
  EXPECT_EQ(host.connectedChanges, 2);
}

// The list replaces the earlier state: demo1, connected in the dump as alice, falls back to No
// because only Bob is listed now.
TEST_F(CoreFixture, AliasDifferentFromLoginIsShownConnectedAfterConnectedUsers) {
  LogIn();
  core.OnBytes(wire::BuildConnectedUsers({"Bob"}));
  EXPECT_EQ(core.directory().FindUser("demo2")->connected, "Yes");
  EXPECT_EQ(core.directory().FindUser("demo1")->connected, "No");
}

}  // namespace
}  // namespace tovalo::manager::testing
