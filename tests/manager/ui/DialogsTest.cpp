// frmAddName and frmPassword on their own.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "manager/core/AddUserRules.h"
#include "manager/core/PasswordRules.h"
#include "manager/ui/AddNameDialog.h"
#include "manager/ui/PasswordDialog.h"

namespace tovalo::manager::testing {
namespace {

// Runs the dialog against the real name check and a directory with one user, and collects the text
// of each refusal. The dialog is declared before the directory and the list, so its callbacks
// reach them through this and must not run until the fixture is built.
class AddNameDialogTest : public ::testing::Test {
 protected:
  AddNameDialogTest() {
    wire::DirectoryDump dump;
    dump.users = {{"demo1", "Alice", "No"}};
    directory.Fill(dump);
  }
  ui::AddNameDialog dialog{[this](AddUserResult& user) { return CheckNewUser(directory, user); },
                           [this](const Refusal& refusal) { shown.push_back(refusal.text); }};
  QLineEdit* name() { return dialog.findChild<QLineEdit*>("txtUserName"); }
  QLineEdit* alias() { return dialog.findChild<QLineEdit*>("txtAlias"); }
  void Add() { QTest::mouseClick(dialog.findChild<QPushButton*>("cmdAdd"), Qt::LeftButton); }

  Directory directory;
  std::vector<std::string> shown;
};

// The alias box copies the name until it is edited itself. Typing "jo hn" gives "john" in both;
// "ny" typed in the alias makes it "johnny" and ends the copying, so the later "x" changes only
// the name, to "johnx".
TEST_F(AddNameDialogTest, SpacesAreDiscardedAndTheAliasFollowsUntilTyped) {
  dialog.show();
  QTest::keyClicks(name(), "jo hn");
  EXPECT_EQ(name()->text(), "john");
  EXPECT_EQ(alias()->text(), "john");
  QTest::keyClicks(alias(), "ny");
  QTest::keyClicks(name(), "x");
  EXPECT_EQ(alias()->text(), "johnny");
  Add();
  ASSERT_TRUE(dialog.result().has_value());
  EXPECT_EQ(dialog.result()->login, "johnx");
  EXPECT_EQ(dialog.result()->alias, "johnny");
  EXPECT_FALSE(dialog.result()->sms);
}

TEST_F(AddNameDialogTest, RefusalsKeepTheDialogOpen) {
  dialog.show();
  Add();  // empty: nothing happens
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(dialog.isVisible());
  // Typed in capitals, while the message shows '#General': the reserved name is matched without
  // regard to case and quoted in its own spelling.
  QTest::keyClicks(name(), "#GENERAL");
  Add();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "'#General' is a Tovalo2 reserved name and may not be defined as a user");
  // Collides with demo1's alias "Alice", again in spite of the different case. The login itself is
  // unused, so only a check that also covers aliases can refuse it.
  name()->setText("alice");
  Add();
  EXPECT_EQ(shown.back(),
            "The user name that you entered already exists as an alias for someone else.");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.result().has_value());
}

TEST_F(AddNameDialogTest, APastedSpaceIsDiscardedLikeATypedOne) {
  dialog.show();
  QGuiApplication::clipboard()->setText("jo hn ");
  // Pasting puts in the whole text at once, with a space inside and one at the end, so a filter on
  // single key presses would not be enough.
  name()->paste();
  EXPECT_EQ(name()->text(), "john");
  EXPECT_EQ(alias()->text(), "john");
  // Shows that the cursor stands at the end of the cleaned text: "ny" lands after "john".
  QTest::keyClicks(name(), "ny");
  EXPECT_EQ(name()->text(), "johnny");
}

// Both dialogs share one message list and one counter. Each click on a button must add one message
// and leave the counter at zero, which shows that the text is examined before the check callback
// is called.
TEST(TextNotCarried, EveryDialogBoxRefusesItByNameAndHandsNothingOn) {
  wire::DirectoryDump dump;
  Directory directory;
  directory.Fill(dump);
  std::vector<QString> shown;
  int checks = 0;
  const auto showText = [&](const QString& text) { shown.push_back(text); };

  ui::AddNameDialog addName(
      [&](AddUserResult& user) {
        ++checks;
        return CheckNewUser(directory, user);
      },
      [](const Refusal&) {}, nullptr, showText);
  addName.show();
  auto* login = addName.findChild<QLineEdit*>("txtUserName");
  auto* alias = addName.findChild<QLineEdit*>("txtAlias");
  auto* add = addName.findChild<QPushButton*>("cmdAdd");
  login->setText("пётр");
  QTest::mouseClick(add, Qt::LeftButton);
  // The name is made acceptable so that the alias is what gets refused this time.
  login->setText("petr");
  alias->setText("Пётр");
  QTest::mouseClick(add, Qt::LeftButton);

  ui::PasswordDialog password(
      [&](const std::string&, const std::string&, const std::string&) {
        ++checks;
        return std::optional<PasswordRefusal>();
      },
      [](const Refusal&) {}, nullptr, showText);
  password.show();
  password.findChild<QLineEdit*>("txtOldPassword")->setText("pw");
  // Mixes a character that can be carried with one that cannot: the message names only the check
  // mark, not the euro sign. The same text goes in the confirm box, yet one message is expected
  // for the click, not two.
  password.findChild<QLineEdit*>("txtNewPassword")->setText("€uro✓");
  password.findChild<QLineEdit*>("txtConfirmPassword")->setText("€uro✓");
  QTest::mouseClick(password.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

  EXPECT_EQ(shown, (std::vector<QString>{
                       "Tovalo2 cannot carry \"п\", \"ё\", \"т\", \"р\". Please type the text "
                       "again without them.",
                       "Tovalo2 cannot carry \"П\", \"ё\", \"т\", \"р\". Please type the text "
                       "again without them.",
                       "Tovalo2 cannot carry \"✓\". Please type the text again without it.",
                   }));
  EXPECT_EQ(checks, 0) << "nothing reached the checks that queue the change";
  EXPECT_FALSE(addName.result().has_value());
  EXPECT_TRUE(addName.isVisible());
  EXPECT_TRUE(password.isVisible());
  // The refused box is left with its text selected, so that typing replaces it.
  EXPECT_EQ(password.findChild<QLineEdit*>("txtNewPassword")->selectedText(), "€uro✓");
}

// Uses the real password check with "pw" as the current password. The old password is right from
// the start, so the first refusal can come only from "one" and "two" being different.
TEST(PasswordDialogTest, RefusalSelectsTheNamedBoxAndOkClosesWhenAllowed) {
  std::vector<std::string> shown;
  ui::PasswordDialog dialog([](const std::string& o, const std::string& n,
                               const std::string& c) { return CheckPasswordChange("pw", o, n, c); },
                            [&](const Refusal& refusal) { shown.push_back(refusal.title); });
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  auto* oldBox = dialog.findChild<QLineEdit*>("txtOldPassword");
  auto* newBox = dialog.findChild<QLineEdit*>("txtNewPassword");
  auto* confirm = dialog.findChild<QLineEdit*>("txtConfirmPassword");
  auto* ok = dialog.findChild<QPushButton*>("cmdOK");
  EXPECT_EQ(oldBox->echoMode(), QLineEdit::Password);
  oldBox->setText("pw");
  newBox->setText("one");
  confirm->setText("two");
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(shown, std::vector<std::string>{"Passwords don't match"});
  // On a mismatch the new password is selected, not the confirmation.
  EXPECT_EQ(newBox->selectedText(), "one");
  EXPECT_TRUE(dialog.isVisible());
  // Correcting this one box is enough: the dialog kept the other entries after the refusal, and
  // the second click accepts them.
  confirm->setText("one");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tovalo::manager::testing
