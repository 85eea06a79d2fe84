/*
 * Drives the message, input, options, login, connect and splash windows with synthetic clicks and
 * keys, then reads back the answer, what is visible and what was stored. A typical test builds a
 * dialog, shows it, acts on it and checks the result while the object still lives, since a dialog
 * that has closed keeps its answer. The options tests share a fixture with a settings file in a
 * temporary folder and hooks that record what the dialog asks and applies, so no person has to
 * answer. A call that blocks on a modal box needs its click queued on a timer beforehand.
 */
#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "client/ui/Dialogs.h"
#include "client/ui/MessageBox.h"
#include "client/ui/SplashWindow.h"
#include "common/platform/SettingsStore.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::client::ui {
namespace {

// Looks a button up by its Qt object name. EXPECT records a missing one without leaving the
// function, so the null pointer still goes back to the caller; ASSERT would need a void function.
QPushButton* ButtonNamed(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// ---- frmMsgBox ----

TEST(MessageBoxTest, ButtonsAnswerOneSixSeven) {
  struct Case {
    bool yesNo;
    const char* button;
    int answer;
  };
  // A plain box is answered through Command1, a question through Command2 or Command3. Every case
  // builds its own box because the click closes it.
  const Case cases[] = {{false, "Command1", kAnswerOk},
                        {true, "Command2", kAnswerYes},
                        {true, "Command3", kAnswerNo}};
  for (const Case& c : cases) {
    MessageBoxDialog box(MessageBoxRequest{"Sure?", c.yesNo, "Q", false, false});
    box.show();
    QTest::mouseClick(ButtonNamed(box, c.button), Qt::LeftButton);
    EXPECT_EQ(box.answer(), c.answer) << c.button;
    EXPECT_FALSE(box.isVisible());
  }
}

// Shutting a box without a button depends on yesNo: the question gives kAnswerNo, the note
// kAnswerOk. One is shut through close() and the other through Escape.
TEST(MessageBoxTest, CloseBoxAnswersNoForAQuestionAndOkOtherwise) {
  MessageBoxDialog question(MessageBoxRequest{"Sure?", true, "Q", true, false});
  question.show();
  question.close();
  EXPECT_EQ(question.answer(), kAnswerNo);
  MessageBoxDialog note(MessageBoxRequest{"Note", false, "N", false, false});
  note.show();
  QTest::keyClick(&note, Qt::Key_Escape);
  EXPECT_EQ(note.answer(), kAnswerOk);
}

TEST(MessageBoxTest, EnterPressesTheDefaultButton) {
  MessageBoxDialog box(MessageBoxRequest{"Note", false, "N", false, false});
  box.show();
  QApplication::setActiveWindow(&box);
  // The key goes to the button itself, and a QPushButton that is default or auto-default clicks
  // itself on Return.
  QTest::keyClick(ButtonNamed(box, "Command1"), Qt::Key_Return);
  EXPECT_EQ(box.answer(), kAnswerOk);
  EXPECT_FALSE(box.isVisible());
}

TEST(MessageBoxTest, IconAndScrollingLayouts) {
  MessageBoxDialog withIcon(MessageBoxRequest{"text", false, "c", true, false});
  // With the icon the label gives up space on its left and keeps the right edge: 48 + 313 = 361,
  // the same as 8 + 353 = 361 for the scrolling text below.
  EXPECT_EQ(withIcon.label()->x(), 48);
  EXPECT_EQ(withIcon.label()->width(), 313);
  // The box has not been shown, so isVisible() would be false for its children whatever the
  // layout. isHidden() tells which of them the layout has switched off.
  EXPECT_FALSE(withIcon.image()->isHidden());
  EXPECT_TRUE(withIcon.scrollingText()->isHidden());
  MessageBoxDialog scrolling(MessageBoxRequest{QString(5000, 'x'), false, "c", false, true});
  EXPECT_EQ(scrolling.scrollingText()->x(), 8);
  EXPECT_EQ(scrolling.scrollingText()->width(), 353);
  EXPECT_TRUE(scrolling.label()->isHidden());
  EXPECT_TRUE(scrolling.image()->isHidden());
  EXPECT_TRUE(scrolling.scrollingText()->isReadOnly());
  EXPECT_EQ(scrolling.windowTitle(), "c");
  EXPECT_TRUE(scrolling.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The text stands in the middle of the box, the scrolling one ("Display in Box") too: the
// columns of the drawn text are centred in the text area.
TEST(MessageBoxTest, TextIsCentredInBothLayouts) {
  MessageBoxDialog plain(MessageBoxRequest{"Centred", false, "c", false, false});
  EXPECT_TRUE(plain.label()->alignment() & Qt::AlignHCenter);
  MessageBoxDialog scrolling(MessageBoxRequest{"Centred", false, "c", false, true});
  scrolling.show();
  // The columns are measured on a picture of the viewport, so the window must be up and laid out
  // at its real size first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrolling));
  const QImage image = scrolling.scrollingText()->viewport()->grab().toImage();
  // Both start outside the image, so the first dark pixel replaces them and an image without one
  // leaves right at -1.
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // Without this check a blank picture would pass: at a width of 300 the untouched limits give
  // (300 - 1) / 2 = 149, which is close enough to 150.
  ASSERT_GE(right, 0) << "the text is drawn";
  // The tolerance is a tenth of the width, so at 300 pixels the middle of the text may lie from
  // 120 to 180. Text set at the left edge falls outside it.
  EXPECT_NEAR((left + right) / 2, image.width() / 2, image.width() / 10);
}

// A QLabel left to detect the format itself would draw these tags as bold text and an image. The
// format must be fixed to plain and the characters must arrive unchanged.
TEST(MessageBoxTest, TextIsNeverMarkup) {
  MessageBoxDialog box(MessageBoxRequest{"<b>bold</b><img src=x>", false, "c", false, false});
  EXPECT_EQ(box.label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(box.label()->text(), "<b>bold</b><img src=x>");
}

TEST(MessageBoxTest, ShowMessageBoxIsModalAndGivesTheAnswer) {
  // ShowMessageBox returns when the box has closed, so the click is queued before the call. It
  // fires after 50 ms inside the box's own event loop, where the active modal widget is that box.
  QTimer::singleShot(50, [] {
    auto* box = qobject_cast<MessageBoxDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton*>("Command3"), Qt::LeftButton);
  });
  EXPECT_EQ(ShowMessageBox(MessageBoxRequest{"Sure?", true, "Q", false, false}), kAnswerNo);
}

// ---- frmInput ----

TEST(InputBoxTest, OkGivesTheTextAndEveryCancelGivesTheMarker) {
  {
    InputBoxDialog box("Prompt", "Tovalo2", "old");
    box.show();
    // With the old text selected, the first key typed replaces it.
    EXPECT_EQ(box.text()->selectedText(), "old");  // whole text selected
    box.text()->setText("new text");
    QTest::mouseClick(ButtonNamed(box, "Command1"), Qt::LeftButton);
    EXPECT_EQ(box.answer(), "new text");
  }
  {
    InputBoxDialog box("Prompt", "Tovalo2", "old");
    box.show();
    QTest::mouseClick(ButtonNamed(box, "Command2"), Qt::LeftButton);
    // The marker comes back through the same answer() as typed text, so a caller has to compare
    // with kCancelled before using the result.
    EXPECT_EQ(box.answer(), kCancelled);
  }
  {
    InputBoxDialog box("Prompt", "Tovalo2", "old");
    box.show();
    // The key is sent to the text box, where the focus would be, and has to reach the dialog from
    // there.
    QTest::keyClick(box.text(), Qt::Key_Escape);
    EXPECT_EQ(box.answer(), kCancelled);
  }
  {
    InputBoxDialog box("Prompt", "Tovalo2", "old");
    box.show();
    box.close();  // the close box
    EXPECT_EQ(box.answer(), kCancelled);
  }
  {
    // Starts empty, so the answer can come from the typed keys alone.
    InputBoxDialog box("Prompt", "Tovalo2", "");
    box.show();
    QTest::keyClicks(box.text(), "typed");
    QTest::keyClick(box.text(), Qt::Key_Return);  // Enter acts as OK
    EXPECT_EQ(box.answer(), "typed");
  }
}

// ---- frmOptions ----

class OptionsDialogTest : public ::testing::Test {
 protected:
  // The settings file lies in the temporary folder, so a test starts with no stored values and
  // leaves the user's own settings untouched.
  OptionsDialogTest() : store(QDir(dir.path()).filePath("Tovalo2.conf")) {}

  // Opens and shows the dialog with hooks that write into the fixture. The given answer is used
  // for yes/no questions; a plain note gets kAnswerOk. The hooks hold this, so the dialog must not
  // be used after the fixture has gone.
  std::unique_ptr<OptionsDialog> Open(bool editing, int answer = kAnswerYes) {
    OptionsDialog::Hooks hooks;
    hooks.ask = [this, answer](const MessageBoxRequest& r) {
      // Kept in the order asked, so asked[0] is the confirmation and asked[1] the note that may
      // follow it.
      asked.push_back(r);
      return r.yesNo ? answer : kAnswerOk;
    };
    hooks.closeIfInError = [this] { ++errorCloses; };
    hooks.apply = [this](const QString& name, std::uint16_t port) {
      applied = name;
      appliedPort = port;
    };
    hooks.applyTls = [this](bool tls) { appliedTls = tls; };
    auto dialog =
        std::make_unique<OptionsDialog>(store, "server1", 5124, editing, std::move(hooks));
    dialog->show();
    return dialog;
  }

  // Declared before store because members are built in this order and the store's path comes from
  // dir. Destruction runs the other way, so the folder outlives the store.
  QTemporaryDir dir;
  platform::SettingsStore store;
  std::vector<MessageBoxRequest> asked;
  int errorCloses = 0;
  QString applied;
  int appliedPort = 0;
  // Empty until applyTls is called, which tells "applied as false" from "not applied".
  std::optional<bool> appliedTls;
};

// "##port" typed as the server name works as a command: OK reveals the port box, puts the old name
// back and stays open, with no question and nothing stored.
TEST_F(OptionsDialogTest, HashPortRevealsThePortBoxWithoutSaving) {
  auto dialog = Open(false);
  EXPECT_TRUE(dialog->portBox()->isHidden());
  dialog->nameBox()->setText("##port");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog->portBox()->isHidden());
  EXPECT_FALSE(dialog->portLabel()->isHidden());
  EXPECT_EQ(dialog->nameBox()->text(), "server1");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(asked.empty());
  // "none" is the fallback for an absent key, so getting it back shows that nothing was written.
  EXPECT_EQ(store.Read("Server", "ServerName", "none"), "none");
  // OK again saves both.
  dialog->portBox()->setText("6000");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  // Stops the test here if the question is missing, because the next lines index into the vector.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Save settings?");
  EXPECT_TRUE(asked[0].yesNo);
  EXPECT_TRUE(asked[0].icon);
  EXPECT_EQ(asked[0].text,
            "You should not edit the Doriradu settings unless you are a Tovalo2 Administrator\n\n"
            "Are you sure that you wish to save these settings?");
  EXPECT_EQ(store.Read("Server", "ServerName"), "server1");
  EXPECT_EQ(store.ReadNumber("Server", "ServerPort", 0), 6000);
  EXPECT_EQ(applied, "server1");
  EXPECT_EQ(appliedPort, 6000);
  // Outside editing mode a confirmed save calls closeIfInError once; in editing mode the count
  // stays 0.
  EXPECT_EQ(errorCloses, 1);
  EXPECT_FALSE(dialog->isVisible());
}

// "Encrypted connection" comes with the port box; it switches the box to the stored port of
// that kind of connection, and OK stores the switch and the port under its own key.
TEST_F(OptionsDialogTest, EncryptedConnectionStoresTheTlsPort) {
  // Written before the dialog opens. Unticking the box later brings back this 6000, not the 5124
  // that Open passes in.
  store.Write("Server", "ServerPort", "6000");
  auto dialog = Open(false);
  EXPECT_TRUE(dialog->tlsBox()->isHidden());
  EXPECT_EQ(dialog->tlsBox()->text(), "Encrypted connection");
  EXPECT_FALSE(dialog->tlsBox()->isChecked());  // absent: not encrypted
  dialog->nameBox()->setText("##port");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog->tlsBox()->isHidden());
  dialog->tlsBox()->setChecked(true);
  EXPECT_EQ(dialog->portBox()->text(), "5125");  // none stored: the default
  dialog->tlsBox()->setChecked(false);
  EXPECT_EQ(dialog->portBox()->text(), "6000");
  dialog->tlsBox()->setChecked(true);
  // Typed after the tick, because switching the box replaces the text in the port box.
  dialog->portBox()->setText("7125");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_EQ(store.Read("Server", "Tls"), "true");
  EXPECT_EQ(store.Read("Server", "ServerTlsPort"), "7125");
  // The port for plain connections keeps its own key, so saving 7125 for the encrypted kind leaves
  // it at 6000.
  EXPECT_EQ(store.Read("Server", "ServerPort"), "6000");
  EXPECT_EQ(appliedTls, true);
  EXPECT_EQ(appliedPort, 7125);

  // A second dialog on the same store starts from what the first one saved. Unticking brings 6000
  // back into the port box, and OK stores it again.
  auto again = Open(false);
  EXPECT_TRUE(again->tlsBox()->isChecked());
  again->tlsBox()->setChecked(false);
  QTest::mouseClick(ButtonNamed(*again, "cmdOK"), Qt::LeftButton);
  EXPECT_EQ(store.Read("Server", "Tls"), "false");
  EXPECT_EQ(store.Read("Server", "ServerPort"), "6000");
  EXPECT_EQ(appliedTls, false);
}

TEST_F(OptionsDialogTest, NameWindows1252CannotCarryIsRefusedAndKept) {
  auto dialog = Open(false);
  const QString typed = QString::fromUtf8("server\u4e2d");
  dialog->nameBox()->setText(typed);
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  // The name is checked before the confirmation is asked, so a refused name leads to no question
  // and no apply.
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_EQ(dialog->findChild<QLabel*>("lblProblem")->text(),
            QString::fromUtf8("Tovalo2 cannot carry \"\u4e2d\". Please type the text again "
                              "without it."));
  EXPECT_EQ(dialog->nameBox()->text(), typed);
  EXPECT_EQ(store.Read("Server", "ServerName", "none"), "none");
}

TEST_F(OptionsDialogTest, PortTable) {
  // A 0 in the second column marks a refused text. The accepted range is 1 to 32767, so 32768
  // fails by one, while "007" passes and reads back as the number 7.
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"0", 0}, {"32767", 32767}, {"32768", 0}, {"007", 7}};
  for (const auto& [text, port] : cases) {
    auto dialog = Open(false);
    dialog->portBox()->setText(text);
    QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
    if (port == 0) {
      EXPECT_TRUE(dialog->isVisible()) << text;
      EXPECT_EQ(dialog->problem()->text(), "The Doriradu port must be a number from 1 to 32767.")
          << text;
      // The port box starts hidden, so a refusal has to reveal it or the user could not correct
      // the port.
      EXPECT_FALSE(dialog->portBox()->isHidden());
    } else {
      EXPECT_FALSE(dialog->isVisible()) << text;
      EXPECT_EQ(store.ReadNumber("Server", "ServerPort", 0), port) << text;
    }
  }
}

TEST_F(OptionsDialogTest, LettersInThePortBoxHaveNoEffect) {
  auto dialog = Open(false);
  // The box opens with a port in it, which has to go before typing. Of "1a2-b3 " the letters, the
  // dash and the space are dropped, leaving 123.
  dialog->portBox()->clear();
  QTest::keyClicks(dialog->portBox(), "1a2-b3 ");
  EXPECT_EQ(dialog->portBox()->text(), "123");
}

TEST_F(OptionsDialogTest, NoClosesWithoutSaving) {
  // No to the confirmation still closes the dialog, unlike a refused name or port, but neither the
  // store nor the apply hook sees the new name.
  auto dialog = Open(false, kAnswerNo);
  dialog->nameBox()->setText("elsewhere");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(store.Read("Server", "ServerName", "none"), "none");
  EXPECT_TRUE(applied.isEmpty());
}

TEST_F(OptionsDialogTest, EditingModeTellsAboutTheRestartAndLeavesTheSocket) {
  auto dialog = Open(true);
  QTest::mouseClick(ButtonNamed(*dialog, "cmdOK"), Qt::LeftButton);
  // Editing mode asks twice: first the confirmation, answered yes, then the restart note, which
  // has a single button.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text,
            "Please note: In order for these settings to take effect, Tovalo2 must be restarted.");
  EXPECT_EQ(asked[1].caption, "Tovalo2");
  EXPECT_TRUE(asked[1].icon);
  EXPECT_EQ(errorCloses, 0);
}

TEST_F(OptionsDialogTest, CancelChangesNothing) {
  auto dialog = Open(false);
  dialog->nameBox()->setText("x");
  QTest::mouseClick(ButtonNamed(*dialog, "cmdCancel"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(store.Read("Server", "ServerName", "none"), "none");
}

// ---- frmLogin, frmConnect, frmSplash ----

TEST(LoginDialogTest, OkStoresTheNameWhenTicked) {
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  {
    LoginDialog dialog(store, "saved");
    EXPECT_EQ(dialog.windowTitle(), "Login to Tovalo2");
    EXPECT_TRUE(dialog.saveBox()->isChecked());
    dialog.show();
    dialog.nameBox()->setText("newname");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(dialog.confirmed());
    EXPECT_EQ(dialog.name(), "newname");
    EXPECT_EQ(store.Read("Client", "LoginName"), "newname");
  }
  {
    // The store still holds "newname" from the block above. With the box unticked the new name is
    // used for this login but the stored one stays.
    LoginDialog dialog(store, "newname");
    dialog.show();
    dialog.saveBox()->setChecked(false);
    dialog.nameBox()->setText("other");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.name(), "other");
    EXPECT_EQ(store.Read("Client", "LoginName"), "newname");
  }
  {
    LoginDialog dialog(store, "kept");
    dialog.show();
    dialog.close();
    // Closing the window leaves confirmed() false, which is how the caller tells it from OK.
    EXPECT_FALSE(dialog.confirmed());
  }
}

// Names Windows-1252 cannot carry would be sent as "?" (another person, another host):
// OK refuses them with the Doriradu's wording and the text stays in the box.
TEST(LoginDialogTest, NameWindows1252CannotCarryIsRefusedAndKept) {
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  LoginDialog dialog(store, "saved");
  dialog.show();
  // The ë is in Windows-1252 and the tick is not, so the message must name the tick alone.
  const QString typed = QString::fromUtf8("zo\u00eb\u2713");
  dialog.nameBox()->setText(typed);
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog.confirmed());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.problem()->text(),
            QString::fromUtf8("Tovalo2 cannot carry \"\u2713\". Please type the "
                              "text again without it."));
  EXPECT_EQ(dialog.nameBox()->text(), typed);
  // The name is refused before the store is reached, so nothing is written under LoginName.
  EXPECT_EQ(store.Read("Client", "LoginName", "none"), "none");
  dialog.nameBox()->setText(QString::fromUtf8("zo\u00eb"));  // in the code page
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_TRUE(dialog.confirmed());
  // A successful OK also clears the message left by the refused one.
  EXPECT_TRUE(dialog.problem()->text().isEmpty());
}

TEST(ConnectDialogTest, ButtonsAndEscape) {
  ConnectDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Connect");
  QSignalSpy connects(&dialog, &ConnectDialog::connectClicked);
  QSignalSpy options(&dialog, &ConnectDialog::optionsClicked);
  QSignalSpy exits(&dialog, &ConnectDialog::exitClicked);
  dialog.show();
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOptions"), Qt::LeftButton);
  // Escape counts as the exit button and emits exitClicked.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(connects.count(), 1);
  EXPECT_EQ(options.count(), 1);
  EXPECT_EQ(exits.count(), 1);
  // The wait is rounded up to whole seconds: 4100 ms is shown as 5, not 4.
  dialog.ShowNextTry(4100);
  EXPECT_TRUE(dialog.nextTry()->text().contains("5 seconds"));
}

TEST(SplashWindowTest, VersionAndClickCloses) {
  // On the heap because the window deletes itself when it closes. The QPointer turns null at that
  // moment, which is what the test checks.
  auto* splash = new SplashWindow;
  QPointer<SplashWindow> alive(splash);
  splash->show();
  bool versionShown = false;
  for (QLabel* l : splash->findChildren<QLabel*>())
    if (l->text() == "Version: 2.1.1") versionShown = true;
  EXPECT_TRUE(versionShown);
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  // processEvents() does not carry out deferred deletion when called outside an event loop, so
  // those events are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(SplashWindowTest, LinksShowAndOpenTheBuildsAddresses) {
  SplashWindow splash;
  EXPECT_EQ(splash.webLink()->text().toStdString(), build::kWebPage);
  EXPECT_EQ(splash.mailLink()->text().toStdString(), build::kMailAddress);
  EXPECT_EQ(SplashWindow::WebPage().toString().toStdString(), build::kWebPage);
  // The label shows the bare address, while the URL to open adds the mailto scheme and keeps the
  // address as its path.
  EXPECT_EQ(SplashWindow::MailAddress().scheme(), "mailto");
  EXPECT_EQ(SplashWindow::MailAddress().path().toStdString(), build::kMailAddress);
}

// Every text a person reads in the three dialogs is in the dialogs' font, text boxes included
// (the desktop's own font would change their metrics).
TEST(DialogFontsTest, EveryTextInLiberationSans) {
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  LoginDialog login(store, "name");
  // Empty hooks will do, because no button is clicked in this test.
  OptionsDialog options(store, "server1", 5124, false, {});
  ConnectDialog connectDialog;
  for (QDialog* dialog : std::initializer_list<QDialog*>{&login, &options, &connectDialog}) {
    int texts = 0;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
      // Labels, line edits and buttons carry text; check boxes count too, since they are
      // QAbstractButtons. Other children are passed over.
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) &&
          !qobject_cast<QAbstractButton*>(w))
        continue;
      ++texts;
      EXPECT_EQ(w->font().families().value(0), "Liberation Sans")
          << dialog->objectName().toStdString() << " " << w->objectName().toStdString();
    }
    // Guards against an empty pass: if the search found no such widgets, the font check above
    // would never run.
    EXPECT_GE(texts, 3) << dialog->objectName().toStdString();
  }
}

}  // namespace
}  // namespace tovalo::client::ui
