// The add-user dialog's rules, the shared name rule and the password dialog's rules.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "manager/core/AddUserRules.h"
#include "manager/core/NameRules.h"
#include "manager/core/PasswordRules.h"

namespace tovalo::manager::testing {
namespace {

// NameProblem gives back an empty string when a name is accepted, so the test compares "not empty"
// with the refused flag and prints the name and the reason when they differ. The role is part of
// the input because the same text can be fine as a login and refused as an alias.
TEST(NameRule, RefusesWhatTheDirectoryCannotHold) {
  struct Case {
    NameRole role;
    std::string name;
    bool refused;
  };
  // The rows come in contrasting pairs: "0" is refused but "00" passes, so that rule compares the
  // whole text, and "Tovalo2 Doriradu" is refused as an alias but not as a login. The length 3
  // keeps the zero byte in the string, which would otherwise end after "a". Literals such as
  // "a\xDE" "b" are split because a hex escape would take the b as a further digit.
  const Case cases[] = {
      {NameRole::Login, "demo1", false},
      {NameRole::Login, "", false},
      {NameRole::Login, "0", true},
      {NameRole::Login, "00", false},
      {NameRole::Login, "#General", true},
      {NameRole::Alias, "#GENERAL", true},
      {NameRole::Workstation, "#general", true},
      {NameRole::Alias, "Tovalo2 Doriradu", true},
      {NameRole::Alias, "tovalo2 doriradu", true},
      {NameRole::Login, "Tovalo2 Doriradu", false},
      {NameRole::Login, "a[b", true},
      {NameRole::Alias, "a]b", true},
      {NameRole::Alias, "a;b", true},
      {NameRole::Workstation, "WS;1", true},
      {NameRole::Workstation, "WS,1", true},
      {NameRole::Alias, std::string("a\rb"), true},
      {NameRole::Alias, std::string("a\nb"), true},
      {NameRole::Alias, std::string("a\0b", 3), true},
      {NameRole::Login,
       "a\xDE"
       "b",
       true},
      {NameRole::Login,
       "a\x9C"
       "b",
       true},
      {NameRole::Alias,
       "a\x9D"
       "b",
       true},
      {NameRole::Alias,
       "a\xB5"
       "b",
       true},
      {NameRole::Alias,
       "a\xDF"
       "b",
       true},
      {NameRole::Workstation,
       "a\x8C"
       "b",
       true},
      {NameRole::Alias, "Jos\xE9", false},
  };
  for (const Case& c : cases) {
    const std::string problem = NameProblem(c.role, c.name);
    EXPECT_EQ(!problem.empty(), c.refused) << c.name << ": " << problem;
  }
}

TEST(NameRule, TheSharedRuleReadsAsOneSentence) {
  struct Case {
    NameRole role;
    std::string name;
    std::string problem;
  };
  // The expected text is compared in full, so the words for the role, the fixed middle part and
  // the reason after the colon must all stay in step with NameProblem.
  const Case cases[] = {
      {NameRole::Workstation, "WS,1",
       "The workstation name that you entered cannot be used: the name may not contain a comma."},
      {NameRole::Alias, "a[b",
       "The alias that you entered cannot be used: the name may not contain \"[\"."},
      {NameRole::Login, "0",
       "The user name that you entered cannot be used: the name may not be 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(NameProblem(c.role, c.name), c.problem) << c.name;
}

class AddUserRules : public ::testing::Test {
 protected:
  void SetUp() override {
    wire::DirectoryDump dump;
    // The order of these two users matters: the row-by-row case below relies on Alice standing
    // before demo2.
    dump.users = {{"demo1", "Alice", "No"}, {"demo2", "Bob", "No"}};
    directory.Fill(dump);
  }
  // CheckNewUser can fill in fields of the user it is given, so the user is copied to checked
  // after the call, whether or not it was refused.
  std::optional<Refusal> Check(std::string login, std::string alias) {
    AddUserResult user{std::move(login), std::move(alias), false};
    auto refusal = CheckNewUser(directory, user);
    checked = user;
    return refusal;
  }
  Directory directory;
  AddUserResult checked;
};

TEST_F(AddUserRules, RefusesInTheOrderOfItsChecks) {
  struct Case {
    const char* login;
    const char* alias;
    const char* text;
    MessageIcon icon;
  };
  // Logins and aliases are compared crosswise and without regard to letter case: "bob" as a login
  // meets the alias Bob, and "demo2" as an alias meets a login. The empty login is refused with an
  // empty text and no icon, so a refusal need not have anything to show.
  const Case cases[] = {
      {"", "x", "", MessageIcon::None},
      {"#GENERAL", "x", "'#General' is a Tovalo2 reserved name and may not be defined as a user",
       MessageIcon::None},
      {"DEMO1", "New", "The user name that you entered already exists.", MessageIcon::Critical},
      {"bob", "New", "The user name that you entered already exists as an alias for someone else.",
       MessageIcon::Critical},
      {"demo9", "demo2", "The alias that you entered already exists.", MessageIcon::Critical},
      {"demo9", "ALICE", "The alias that you entered already exists.", MessageIcon::Critical},
      // Row by row: the first row's alias clash comes before the second row's login.
      {"demo2", "Alice", "The alias that you entered already exists.", MessageIcon::Critical},
  };
  for (const Case& c : cases) {
    const auto refusal = Check(c.login, c.alias);
    // The assertion has to stop the test here, since the next lines dereference the optional.
    ASSERT_TRUE(refusal.has_value()) << c.login;
    EXPECT_EQ(refusal->text, c.text);
    EXPECT_EQ(refusal->icon, c.icon);
  }
  EXPECT_TRUE(Check("demo9", "Tovalo2 Doriradu").has_value());
  EXPECT_TRUE(Check("de;mo", "").has_value());
}

// The alias is filled in during the check itself, so a caller must go on with the checked user and
// not with what was typed.
TEST_F(AddUserRules, EmptyAliasBecomesTheUserName) {
  EXPECT_FALSE(Check("demo9", "").has_value());
  EXPECT_EQ(checked.alias, "demo9");
}

TEST_F(CoreFixture, AddedUserIsRefusedASecondTime) {
  LogIn();
  // An empty optional means success, hence ASSERT_FALSE for an addition that must work.
  ASSERT_FALSE(core.AddUser({"demo9", "", false}));
  EXPECT_EQ(core.directory().FindUser("demo9")->alias, "demo9");
  // "Demo9" differs from the stored login in letter case alone and still counts as the same user.
  // The queue keeps its one line from the first call, so the refused call added nothing.
  const auto again = core.AddUser({"Demo9", "Other", false});
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->text, "The user name that you entered already exists.");
  EXPECT_EQ(core.changeQueue().size(), 1u);
}

TEST(PasswordRules, ThreeRefusalsInOrder) {
  struct Case {
    const char* oldPassword;
    const char* newPassword;
    const char* confirmation;
    const char* title;
    PasswordBox select;
  };
  // The old password is compared first, then the confirmation, then the new password's content. An
  // empty new password passes the first two checks and puts the selection on the Old box, while a
  // forbidden byte puts it on New; the title is the same for both, so the select field tells them
  // apart.
  const Case cases[] = {
      {"PW", "n", "n", "Incorrect password", PasswordBox::Old},  // letter case counts
      {"pw", "n", "m", "Passwords don't match", PasswordBox::New},
      {"pw", "", "", "Tovalo2 - Doriradu Manager", PasswordBox::Old},
      {"pw",
       "a\xDE"
       "b",
       "a\xDE"
       "b",
       "Tovalo2 - Doriradu Manager", PasswordBox::New},
  };
  for (const Case& c : cases) {
    const auto refusal = CheckPasswordChange("pw", c.oldPassword, c.newPassword, c.confirmation);
    ASSERT_TRUE(refusal.has_value()) << c.title;
    EXPECT_EQ(refusal->message.title, c.title);
    EXPECT_EQ(refusal->message.icon, MessageIcon::Critical);
    EXPECT_EQ(refusal->select, c.select);
  }
  EXPECT_EQ(CheckPasswordChange("pw", "pw", "n", "m")->message.text,
            "The two passwords that you entered are not the same. Please re-enter both "
            "passwords.");
  EXPECT_FALSE(CheckPasswordChange("pw", "pw", "new one", "new one").has_value());
}

TEST_F(CoreFixture, CancelledPasswordDialogLeavesOtherEditsPending) {
  LogIn();
  ASSERT_FALSE(core.AddWorkstation("WS-7"));
  // The refused password change must neither queue a line nor clear the pending state that the
  // added workstation set.
  EXPECT_TRUE(core.ChangePassword("wrong", "n", "n").has_value());
  EXPECT_TRUE(core.changesPending());
  ASSERT_TRUE(core.Apply());
  EXPECT_EQ(LastUpload().front(), (wire::SettingLine{"addworkstation", "WS-7", "", ""}));
  // Six lines are the one queued workstation plus the five settings that go with an upload; a
  // queued password line would make it seven.
  EXPECT_EQ(LastUpload().size(), 6u);
}

}  // namespace
}  // namespace tovalo::manager::testing
