// The initial-users dialog: what its OK refuses and accepts, the alias that follows its
// login, the blanks it refuses, its close box, and the users reaching config.tvl.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CoreFixture.h"
#include "QtTestApp.h"
#include "common/text/UiText.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/ui/InitialUsersDialog.h"

namespace tovalo::doriradu::testing {
namespace {

using ui::InitialUsersDialog;

// What is typed for the two users. A null alias leaves that box alone, so it keeps following its
// login; an empty alias means the box was emptied by hand.
struct Entry {
  const char* login1;
  const char* alias1;
  const char* login2;
  const char* alias2;
};

void Fill(InitialUsersDialog& dialog, const Entry& e) {
  // Logins first: an alias typed afterwards is a hand edit.
  dialog.loginBox(1)->setText(e.login1);
  dialog.loginBox(2)->setText(e.login2);
  for (int user : {1, 2}) {
    const char* alias = user == 1 ? e.alias1 : e.alias2;
    if (alias == nullptr) continue;
    // The alias is typed as key presses because a line edit reports those as user edits, which it
    // does not do for setText(). For "" the box is just cleared and no key is sent.
    dialog.aliasBox(user)->clear();
    QTest::keyClicks(dialog.aliasBox(user), alias);
  }
}

// A refused entry with the beginning of its message and the box that should be ready for
// correction. focusAlias picks between the alias and the login box of focusUser, and has no
// meaning when that is 0.
struct RefusalCase {
  const char* name;
  Entry entry;
  const char* text;
  int focusUser;  // 0: no box gets the focus
  bool focusAlias;
};

class InitialUsersRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InitialUsersRefusalTest, ShowsItsTextInRedAndAddsNobody) {
  TestApplication();
  const RefusalCase& c = GetParam();
  InitialUsersDialog dialog;
  dialog.show();
  // hasFocus() is true only inside the active window, so without this the focus checks below could
  // fail although the dialog had chosen the right box.
  QApplication::setActiveWindow(&dialog);
  Fill(dialog, c.entry);
  dialog.okButton()->click();

  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.users().empty());
  // The name rule's own reason follows the last case's text.
  EXPECT_TRUE(dialog.note()->text().toStdString().starts_with(c.text))
      << dialog.note()->text().toStdString();
  EXPECT_TRUE(dialog.note()->styleSheet().contains("red"));
  if (c.focusUser != 0) {
    QLineEdit* box = c.focusAlias ? dialog.aliasBox(c.focusUser) : dialog.loginBox(c.focusUser);
    EXPECT_TRUE(box->hasFocus());
    // The whole text is selected, so the next key typed replaces the refused name.
    EXPECT_EQ(box->selectedText(), box->text());
  }
}

// Names are compared without regard to case: "#GENERAL" meets '#General', "Anna" meets "aNNA", and
// alias "b" meets the alias "B" that user 1 takes from the login. In Login2IsAlias1 the second
// alias follows its login and becomes "B" as well, so both the login and the alias clash; the
// message about the login comes first.
INSTANTIATE_TEST_SUITE_P(
    Edges, InitialUsersRefusalTest,
    ::testing::Values(
        RefusalCase{"Reserved",
                    {"#GENERAL", nullptr, "bob", nullptr},
                    "'#General' is a Tovalo2 reserved name and may not be defined as a user",
                    0,
                    false},
        RefusalCase{"SameLoginOtherCase",
                    {"Anna", nullptr, "aNNA", "Other"},
                    "You cannot use the same Login name twice.",
                    2,
                    false},
        RefusalCase{"Login2IsAlias1",
                    {"A", "B", "B", nullptr},
                    "User name 2 already exists as an alias for User 1.",
                    2,
                    false},
        RefusalCase{"SameAliasTwice",
                    {"B", nullptr, "A", "b"},
                    "You cannot use the same Alias twice.",
                    2,
                    true},
        RefusalCase{"NameCannotBeCarried",
                    {"A", "Sales, North", "", nullptr},
                    "The Alias of User 1 \"Sales, North\" cannot be used: ",
                    1,
                    true},
        RefusalCase{"OutsideTheCodePage",
                    {"ann", nullptr, "b\u00f8b\u2713", nullptr},
                    "Tovalo2 cannot carry \"\u2713\". Please type the text again without it.",
                    2,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry OK should accept, with the exact list of login and alias pairs expected from users().
struct AcceptCase {
  const char* name;
  Entry entry;
  std::vector<InitialUser> users;
};

class InitialUsersAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(InitialUsersAcceptTest, ClosesWithTheUsersToAdd) {
  TestApplication();
  InitialUsersDialog dialog;
  dialog.show();
  Fill(dialog, GetParam().entry);
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.users(), GetParam().users);
}

// Alias2IsLogin1 is the mirror image of the refused Login2IsAlias1: a login may not repeat the
// other user's alias, but an alias may repeat the other user's login. OnlyUser2 empties the first
// login, and that user is left out of the list instead of being added without a name.
// EmptyAliasTakesLogin turns anna with an empty alias into anna, anna.
INSTANTIATE_TEST_SUITE_P(
    Edges, InitialUsersAcceptTest,
    ::testing::Values(AcceptCase{"Alias2IsLogin1", {"A", "C", "B", "A"}, {{"A", "C"}, {"B", "A"}}},
                      AcceptCase{
                          "OnlyUser2", {"", nullptr, "Clerk", nullptr}, {{"Clerk", "Clerk"}}},
                      AcceptCase{"EmptyAliasTakesLogin",
                                 {"anna", "", "bob", "Bobby"},
                                 {{"anna", "anna"}, {"bob", "Bobby"}}}),
    [](const auto& info) { return std::string(info.param.name); });

class InitialUsersDialogTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget exists, and the constructor runs ahead
  // of the test body.
  InitialUsersDialogTest() { TestApplication(); }
};

TEST_F(InitialUsersDialogTest, OpensWithTheUserRunningTheDoriraduWithoutBlanks) {
  // The dialog reads USER while it is being constructed, so the variable is changed just around
  // that line and put back at once for the tests that follow.
  const QByteArray saved = qgetenv("USER");
  qputenv("USER", "jo smith");
  InitialUsersDialog dialog;
  qputenv("USER", saved);
  EXPECT_EQ(dialog.loginBox(1)->text(), "josmith");
  EXPECT_EQ(dialog.aliasBox(1)->text(), "josmith");
  EXPECT_TRUE(dialog.loginBox(2)->text().isEmpty());
  EXPECT_TRUE(dialog.aliasBox(2)->text().isEmpty());
  EXPECT_EQ(dialog.windowTitle(), "Initial Tovalo2 Users");
}

TEST_F(InitialUsersDialogTest, BothLoginsEmptyDoesNothing) {
  InitialUsersDialog dialog;
  dialog.show();
  // Only the first login needs clearing, because the second one opens empty.
  dialog.loginBox(1)->clear();
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  // The click is ignored rather than refused: the dialog stays open, but its note does not turn
  // red.
  EXPECT_FALSE(dialog.note()->styleSheet().contains("red"));
}

TEST_F(InitialUsersDialogTest, AliasFollowsItsLoginUntilTypedInAndBlanksAreRefused) {
  InitialUsersDialog dialog;
  dialog.show();
  QLineEdit* login = dialog.loginBox(2);
  // Real key presses go through the box's own input handling, which is where the blank is dropped:
  // five keys leave four characters.
  QTest::keyClicks(login, "ann e");
  EXPECT_EQ(login->text(), "anne") << "the blank had no effect";
  EXPECT_EQ(dialog.aliasBox(2)->text(), "anne");
  // The alias reads "anne" at this point, so the key makes it "anne!". That edit ends the
  // following, and the "x" then typed into the login no longer reaches the alias.
  QTest::keyClicks(dialog.aliasBox(2), "!");
  QTest::keyClicks(login, "x");
  EXPECT_EQ(dialog.aliasBox(2)->text(), "anne!") << "a hand edit stays as typed";
}

TEST_F(InitialUsersDialogTest, CloseBoxAsksAndNoKeepsTheDialogOpen) {
  InitialUsersDialog dialog;
  int asked = 0;
  bool answer = false;
  // Replaces the question with one that answers at once, since a real message box would wait for a
  // user. answer is captured by reference, so changing it below changes the reply to the next
  // close.
  dialog.setCloseQuestion([&](QWidget*) {
    ++asked;
    return answer;
  });
  dialog.show();
  dialog.close();
  // Checked before the second close: the question comes once for each attempt, and No leaves the
  // dialog usable for another.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(dialog.isVisible());
  answer = true;
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.users().empty());
}

// The dialog's users go through the core's own start routine into config.tvl.
TEST_F(DoriraduCoreTest, InitialUsersFromTheDialogReachConfigTvl) {
  TestApplication();
  // The configuration has to be on disk before StartCore() runs. It names no users, so those found
  // afterwards come from the dialog.
  WriteConfig("[#General]\r\nServerPort=5124");
  InitialUsersDialog dialog;
  dialog.setCloseQuestion([](QWidget*) { return true; });
  dialog.show();
  // anna has no alias of her own and gets "anna" from the login, while bob's is typed by hand. The
  // two log lines below show both paths.
  Fill(dialog, {"anna", nullptr, "bob", "Bobby"});
  dialog.okButton()->click();
  StartCore(dialog.users());

  EXPECT_TRUE(Logged("(Doriradu) User anna alias anna added"));
  EXPECT_TRUE(Logged("(Doriradu) User bob alias Bobby added"));
  // The file is searched for the login as a section heading, so users are filed under their login
  // and not under the alias.
  const std::string config = ReadUnscrambled(dir.File("config.tvl"));
  EXPECT_NE(config.find("[bob]"), std::string::npos);
  // Neither the dialog nor the configuration written above mentions this setting; adding the users
  // brings it in.
  EXPECT_NE(config.find("AllowSMS=no"), std::string::npos);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
