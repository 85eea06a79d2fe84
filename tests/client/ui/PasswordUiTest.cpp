// The password in the client's windows: frmLogin's password box, the Change Password
// dialog, and the windows forwarding both to the core.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "client/core/ClientCore.h"
#include "client/ui/Dialogs.h"
#include "client/ui/MainWindow.h"
#include "client/ui/OptionsPanel.h"
#include "common/wire/PasswordMessages.h"

namespace tovalo::client::ui {
namespace {

using testing::Rec;

// Checks how passwords are entered and passed on, first in the two dialogs alone and then through
// the windows bound to a core. The dialog tests click OK with good and bad input and look at the
// outcome. The window tests play the server by feeding records to the core, give the dialogs'
// answers in advance through fixture fields, and then read what the fake host was asked to send.
// An answer must therefore be set before the record or click that triggers its dialog.
TEST(LoginPasswordTest, PasswordBoxShownWithTheReasonInStars) {
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  LoginDialog plain(store, "alice");
  plain.show();
  EXPECT_FALSE(plain.passwordBox()->isVisible());  // the old dialog unchanged

  LoginDialog dialog(store, "alice");
  dialog.AskPassword("Incorrect password");
  dialog.show();
  EXPECT_TRUE(dialog.passwordBox()->isVisible());
  EXPECT_EQ(dialog.passwordBox()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.reason()->text(), "Incorrect password");
  EXPECT_EQ(dialog.nameBox()->text(), "alice");

  // A character Windows-1252 cannot write is refused, never sent as "?".
  dialog.passwordBox()->setText(QString::fromUtf8("s\u0101"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog.confirmed());
  EXPECT_TRUE(dialog.problem()->isVisible());
  EXPECT_TRUE(dialog.isVisible());

  dialog.passwordBox()->setText(QString::fromUtf8("s3cret \u00e9"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_TRUE(dialog.confirmed());
  EXPECT_EQ(dialog.password(), QString::fromUtf8("s3cret \u00e9"));
}

TEST(ChangePasswordDialogTest, BoxesCheckedBeforeOk) {
  struct Case {
    const char* oldPw;
    const char* newPw;
    const char* confirm;
    bool accepted;
  };
  // Each refused row breaks one rule alone: the empty and the unwritable new passwords are
  // confirmed identically, so a mismatch cannot be what stops them.
  const Case cases[] = {
      {"old", "new", "other", false},        // not the same
      {"old", "", "", false},                // empty
      {"old", "n\u0101", "n\u0101", false},  // outside Windows-1252
      {"o\u0101", "new", "new", false},
      {"old", "new", "new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newPw);
    ChangePasswordDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.oldBox()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.newBox()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.confirmBox()->echoMode(), QLineEdit::Password);
    dialog.oldBox()->setText(QString::fromUtf8(c.oldPw));
    dialog.newBox()->setText(QString::fromUtf8(c.newPw));
    dialog.confirmBox()->setText(QString::fromUtf8(c.confirm));
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // A dialog that was never accepted reports Rejected, so a refused OK shows here even though
    // the dialog is still open. The problem text must be empty exactly when the input was
    // accepted.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dialog.problem()->text().isEmpty(), c.accepted);
  }
}

using PasswordWindowsTest = WindowsFixture;

// "Password needed": the Login dialog instead of the "rejected" box; its answer logs in
// again at once with the password.
TEST_F(PasswordWindowsTest, PasswordNeededAsksAndLogsInAgain) {
  host.encrypted = true;
  Start();
  host.state = SocketState::Connected;
  core->OnConnected();
  core->OnBytes(Rec("identify"));
  passwordAnswer = std::pair{QString("alice"), QString("s3cret")};
  // Start() may already have connected, so the retry is counted from here.
  const std::size_t connects = host.connects.size();
  core->OnBytes(Rec("rejected", wire::kPasswordNeededText));
  // The question need not come up inside OnBytes(), so the test waits for it. Each entry joins the
  // login name and the reason with a bar.
  ASSERT_TRUE(Until([&] { return !passwordAsks.empty(); }));
  EXPECT_EQ(passwordAsks[0], "alice|Password needed");
  EXPECT_TRUE(asked.empty());  // no "rejected" box
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(host.connects.size(), connects + 1);
  // The second connection is played through by hand; the newest "iam" then carries the password,
  // marked with "pw:", in its field 3.
  host.state = SocketState::Connected;
  core->OnConnected();
  core->OnBytes(Rec("identify"));
  EXPECT_EQ(host.Sent("iam").back().field(3), "pw:s3cret");
}

// No passwordAnswer is set, which stands for the user closing the dialog. The program must then
// exit after asking once, without trying again.
TEST_F(PasswordWindowsTest, LoginDialogClosedEndsTheProgram) {
  host.encrypted = true;
  Start();
  host.state = SocketState::Connected;
  core->OnConnected();
  core->OnBytes(Rec("rejected", wire::kPasswordRequiredText));
  ASSERT_TRUE(Until([&] { return exits == 1; }));
  EXPECT_EQ(passwordAsks.size(), 1u);
}

// The options panel's "Change Password…" sends "setpassword" and shows the answer.
TEST_F(PasswordWindowsTest, ChangePasswordButtonSendsAndShowsTheAnswer) {
  host.encrypted = true;
  Start();
  LogIn();
  QPushButton* button = windows->mainWindow().optionsPanel()->changePasswordButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QString::fromUtf8("Change Password\u2026"));
  passwordChangeAnswer = std::pair{QString("old"), QString("new")};
  button->click();
  EXPECT_EQ(passwordChangeAsks, 1);
  ASSERT_EQ(host.Sent("setpassword").size(), 1u);
  EXPECT_EQ(host.Sent("setpassword")[0].field(2), "new");
  // The server's reason is appended to a fixed sentence, so the user sees why the change failed.
  // The success record that follows adds a second box.
  core->OnBytes(Rec("passwordrefused", wire::kIncorrectUserPasswordText));
  ASSERT_TRUE(Until([&] { return !asked.empty(); }));
  EXPECT_EQ(asked.back().text, "Your Tovalo2 password was not changed: Incorrect password");
  core->OnBytes(Rec("passwordchanged"));
  ASSERT_TRUE(Until([&] { return asked.size() == 2u; }));
  EXPECT_EQ(asked.back().text, "Your Tovalo2 password has been changed.");

  // Cancelled: nothing sent.
  passwordChangeAnswer.reset();
  button->click();
  EXPECT_EQ(host.Sent("setpassword").size(), 1u);
}

}  // namespace
}  // namespace tovalo::client::ui
