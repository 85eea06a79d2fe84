// frmAddName and frmPassword on their own.
#include <QApplication>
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
  QTest::keyClicks(name(), "#GENERAL");
  Add();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "'#General' is a Tovalo2 reserved name and may not be defined as a user");
  name()->setText("alice");
  Add();
  EXPECT_EQ(shown.back(),
            "The user name that you entered already exists as an alias for someone else.");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.result().has_value());
}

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
  EXPECT_EQ(newBox->selectedText(), "one");
  EXPECT_TRUE(dialog.isVisible());
  confirm->setText("one");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tovalo::manager::testing
