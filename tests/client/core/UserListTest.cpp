/*
 * Feeds user-list records to a client core and checks who appears in its lists and in which
 * colour. Three views are compared: userList() follows the newest record and includes oneself,
 * fullList() takes its names from the first list after login and leaves oneself out, and the
 * personal list comes from the settings text given to LogIn. A test therefore logs in first, sends
 * one or more lists through List, then reads the colours.
 */
#include <gtest/gtest.h>

#include "ClientCoreFixture.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

class UserListTest : public ClientCoreTest {
 protected:
  void List(std::vector<std::string> connected, std::vector<std::string> users,
            std::vector<std::string> mobiles) {
    // The list goes in as wire bytes, so the core's parsing is tested along with its list
    // handling.
    Bytes(wire::BuildUserList(connected, users, mobiles));
  }
};

TEST_F(UserListTest, FirstListFillsTheFullListWithoutOneself) {
  LogIn(
      "Ann\x83"
      "Phone1\x83"
      "Ghost\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86");
  List({"alice", "Bob"}, {"Alice", "Ann", "Bob", "Annabel"}, {"Phone1"});
  // Four users and one phone make five names; the full list drops Alice, who is logged in, and has
  // four. Ghost is in neither group, which only the personal list can show.
  EXPECT_EQ(core->userList().size(), 5u);
  EXPECT_EQ(core->fullList().size(), 4u);
  EXPECT_FALSE(core->fullList().Contains("Alice"));
  EXPECT_EQ(FullColour("Bob"), Presence::Connected);
  EXPECT_EQ(FullColour("Ann"), Presence::NotConnected);
  EXPECT_EQ(FullColour("Phone1"), Presence::Mobile);
  EXPECT_TRUE(core->fullList().Find("Phone1")->mobile);
  EXPECT_EQ(OwnColour("Phone1"), Presence::Mobile);
  EXPECT_EQ(OwnColour("Ann"), Presence::NotConnected);
  EXPECT_EQ(OwnColour("Ghost"), Presence::NotAUser);
}

// "Ann" is the start of "Annabel", so a plain substring search in the connected names would show
// Ann as connected.
TEST_F(UserListTest, NameInsideALongerConnectedNameStaysGrey) {
  LogIn(
      "Ann\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86");
  List({"Annabel"}, {"Ann", "Annabel"}, {});
  EXPECT_EQ(FullColour("Ann"), Presence::NotConnected);
  EXPECT_EQ(OwnColour("Ann"), Presence::NotConnected);
  EXPECT_EQ(FullColour("Annabel"), Presence::Connected);
}

TEST_F(UserListTest, LaterListsRecolourButNeverAddOrRemove) {
  LogIn(
      "Bob\x83"
      "Phone1\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86");
  List({"Bob"}, {"Bob", "Carol"}, {"Phone1"});
  List({"Carol", "Newbie"}, {"Carol", "Newbie"}, {});  // Bob removed, Newbie added, phone gone
  EXPECT_FALSE(core->fullList().Contains("Newbie"));
  // A user who is gone from the newest list keeps a grey row in the full list, while the personal
  // list marks the name as no user at all.
  EXPECT_EQ(FullColour("Bob"), Presence::NotConnected);
  EXPECT_EQ(OwnColour("Bob"), Presence::NotAUser);
  EXPECT_EQ(FullColour("Carol"), Presence::Connected);
  EXPECT_EQ(FullColour("Phone1"), Presence::Mobile);  // phones stay blue
  EXPECT_EQ(OwnColour("Phone1"), Presence::Mobile);
  EXPECT_TRUE(core->userList().Contains("Newbie"));
}

TEST_F(UserListTest, CaseIgnoredAndDoublesKeptOnce) {
  LogIn();
  // "bob" and "Bob" count as one, "Twin" is merged across both groups, and the empty name is
  // dropped, which leaves two.
  List({"BOB"}, {"bob", "Bob", "Twin", ""}, {"Twin", "twin"});
  EXPECT_EQ(core->userList().size(), 2u);
  EXPECT_EQ(FullColour("bob"), Presence::Connected);
  ASSERT_TRUE(core->fullList().Contains("Twin"));
  EXPECT_TRUE(core->fullList().Find("twin")->mobile);  // a name given as both is a phone
}

TEST_F(UserListTest, ListBeforeAcceptanceIgnored) {
  StartCore();
  Connects();
  Bytes(Rec("identify"));
  // This list arrives between "identify" and "accepted" and must leave no trace. The one after
  // acceptance then counts as the first and fills the full list with Bob alone.
  List({"Awaiting verification"}, {"Alice", "Bob"}, {});
  EXPECT_TRUE(core->userList().empty());
  Bytes(Rec("accepted", "\xa4\xa4True", "Alice"));
  List({"Alice", "Bob"}, {"Alice", "Bob"}, {});
  EXPECT_EQ(core->fullList().size(), 1u);
  EXPECT_FALSE(core->fullList().Contains("Alice"));
}

TEST_F(UserListTest, ColoursAreTheSystemsValues) {
  EXPECT_EQ(PresenceColour(Presence::Connected), 0u);
  // Red is in the lowest byte, green is multiplied by 256 and blue by 65536, so 255 alone is pure
  // red.
  EXPECT_EQ(PresenceColour(Presence::NotConnected), 198u + 198u * 256 + 198u * 65536);
  EXPECT_EQ(PresenceColour(Presence::Mobile), 198u * 65536);
  EXPECT_EQ(PresenceColour(Presence::NotAUser), 255u);
}

TEST_F(UserListTest, PersonalListRestoredAfterReconnectKeepsPhonesBlue) {
  const char* settings =
      "Phone1\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86";
  LogIn(settings);
  List({}, {"Bob"}, {"Phone1"});
  // The connection is dropped and the login repeated with the same settings, so the personal list
  // is filled a second time before the phone's colour is checked.
  PeerCloses();
  core->ConnectNow();
  LogIn(settings);
  List({}, {"Bob"}, {"Phone1"});
  EXPECT_EQ(OwnColour("Phone1"), Presence::Mobile);
}

}  // namespace
}  // namespace tovalo::client::testing
