/*
 * Drives a pop-up through opening and closing by direct calls, mouse clicks, the Escape key, focus
 * and the destruction of its control or form. The fixture's handlers append each signal to a log
 * and note the control's state at that moment, so the tests can check both the order of events and
 * what a client sees inside a handler. While open, the named control lives in the pop-up window;
 * the tests follow it there and back to its old parent. Windows are deleted late, so tests that
 * expect one to be gone run the deferred deletes first.
 */
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "PopUpTestApp.h"
#include "popup/PopUp.h"
#include "popup/WinProc.h"

namespace tovalo::popup {
namespace {

// A form as the client builds it: the drop-down inside a panel, the palette picture hidden
// on the form itself, and a button elsewhere to click on.
class PopUpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TestApplication();
    form.setObjectName("frmMain");
    form.setGeometry(60, 40, 400, 300);
    hostBox->setObjectName("HostBox");
    hostBox->setGeometry(10, 10, 300, 120);
    control->setObjectName("PopUp1");
    control->setGeometry(20, 30, 120, PopUp::kHeight);
    control->setPopWidth(750);
    control->setPopHeight(1440);
    palette->setObjectName("Picture4");
    palette->setGeometry(200, 200, 50, 96);
    palette->hide();
    elsewhere->setObjectName("Command6");
    elsewhere->setGeometry(300, 250, 80, 30);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // These handlers run inside the emitting call, so the values they store are the state during
    // the signal, not after ShowPopUp or ClosePopUp has returned.
    QObject::connect(control, &PopUp::Change, [this] { log.append("Change"); });
    QObject::connect(control, &PopUp::BeforePopUp, [this] {
      log.append("BeforePopUp");
      openAtBefore = control->IsOpen();
      arrowEnabledAtBefore = Arrow()->isEnabled();
    });
    QObject::connect(control, &PopUp::AfterPopUp, [this] {
      log.append("AfterPopUp");
      openAtAfter = control->IsOpen();
      arrowEnabledAtAfter = Arrow()->isEnabled();
      paletteParentAtAfter = palette->parentWidget();
    });
  }
  void TearDown() override {
    // A test that deletes the control sets the pointer to null. Otherwise the pop-up is closed
    // here, while the form still exists to take the shown control back.
    if (control != nullptr) control->ClosePopUp();
    testing::RunDeferredDeletes();
  }

  QWidget* Arrow() const { return control->findChild<QWidget*>("Picture1"); }

  // Declared before its children, which need it as a direct or indirect parent; it also owns and
  // deletes them, so the raw pointers below are never freed here.
  QWidget form{nullptr, Qt::FramelessWindowHint};
  QWidget* hostBox = new QWidget(&form);
  PopUp* control = new PopUp(hostBox);
  QLabel* palette = new QLabel(&form);
  QWidget* elsewhere = new QWidget(&form);

  QStringList log;
  // Each flag starts as the opposite of what the tests expect, so a signal that never arrives
  // fails the check instead of passing by chance.
  bool openAtBefore = true, arrowEnabledAtBefore = false;
  bool openAtAfter = true, arrowEnabledAtAfter = false;
  QWidget* paletteParentAtAfter = nullptr;
};

TEST_F(PopUpFixture, ShowingRaisesBeforePopUpFirstThenOpensWithTheArrowDisabled) {
  control->ShowPopUp();
  EXPECT_EQ(log, QStringList{"BeforePopUp"});
  EXPECT_FALSE(openAtBefore);
  EXPECT_TRUE(arrowEnabledAtBefore);
  EXPECT_TRUE(control->IsOpen());
  EXPECT_FALSE(Arrow()->isEnabled());
  QWidget* window = control->PopUpWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowType(), Qt::Popup);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  // Without a parent the window is not deleted along with the form by Qt's ownership, so the
  // control has to see to its removal.
  EXPECT_EQ(window->parentWidget(), nullptr);
}

TEST_F(PopUpFixture, ClosingGivesTheControlBackThenEnablesTheArrowThenRaisesAfterPopUp) {
  control->setCtrlName("Picture4");
  control->ShowPopUp();
  control->ClosePopUp();
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
  // By the time AfterPopUp is raised the whole close is done: a handler sees a closed pop-up, an
  // enabled arrow and the palette back on its form.
  EXPECT_FALSE(openAtAfter);
  EXPECT_TRUE(arrowEnabledAtAfter);
  EXPECT_EQ(paletteParentAtAfter, &form);
  EXPECT_TRUE(Arrow()->isEnabled());
  EXPECT_EQ(control->PopUpWindowHandle(), nullptr);
}

TEST_F(PopUpFixture, TheNamedControlFillsThePopUpAndGoesBackHiddenWhereItWas) {
  control->setCtrlName("Picture4");
  control->ShowPopUp();
  QWidget* window = control->PopUpWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(control->ShownControl(), palette);
  EXPECT_EQ(palette->parentWidget(), window);
  // The palette moves from (200, 200) to the window's corner; 50 by 96 is 750 by 1440 twips at 15
  // to a pixel.
  EXPECT_EQ(palette->geometry(), QRect(0, 0, 50, 96));
  EXPECT_TRUE(palette->isVisible());
  EXPECT_EQ(window->size(), QSize(50, 96));

  control->ClosePopUp();
  EXPECT_EQ(palette->parentWidget(), &form);
  EXPECT_EQ(palette->geometry(), QRect(200, 200, 50, 96));
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(control->ShownControl(), nullptr);
  // The closed window still exists at this point, because its deletion is deferred; the QPointer
  // turns null once the deletes have run.
  QPointer<QWidget> gone = window;
  testing::RunDeferredDeletes();
  EXPECT_TRUE(gone.isNull());
}

TEST_F(PopUpFixture, TheNamedControlIsFoundInsideThePanelsOfTheForm) {
  auto* nested = new QWidget(hostBox);
  nested->setObjectName("Picture9");
  nested->hide();
  control->setCtrlName("Picture9");
  control->ShowPopUp();
  EXPECT_EQ(control->ShownControl(), nested);
  control->ClosePopUp();
  // Goes back to its direct parent, the panel, and not to the form where the search began.
  EXPECT_EQ(nested->parentWidget(), hostBox);
}

TEST_F(PopUpFixture, AnEmptyNameGivesAnEmptyPopUp) {
  control->ShowPopUp();
  ASSERT_TRUE(control->IsOpen());
  EXPECT_EQ(control->ShownControl(), nullptr);
  EXPECT_TRUE(control->PopUpWindowHandle()->findChildren<QWidget*>().isEmpty());
}

// A name that is no control of the form, or one the pop-up cannot hold (the control itself,
// its own parts, the panel holding it, the form), opens an empty pop-up and the caller gets
// the error; the pop-up then closes as usual.
TEST_F(PopUpFixture, AnUnknownNameOpensAnEmptyPopUpAndTheErrorReachesTheCaller) {
  for (const char* name : {"NoSuchControl", "PopUp1", "Label1", "HostBox", "frmMain"}) {
    SCOPED_TRACE(name);
    // The log keeps growing across the loop, and the check below expects just this round's two
    // entries.
    log.clear();
    control->setCtrlName(name);
    try {
      control->ShowPopUp();
      ADD_FAILURE() << "no error";
    } catch (const PopUpError& error) {
      EXPECT_EQ(error.Number(), 730);
      EXPECT_EQ(error.Description(), QString("Control '%1' not found").arg(name));
    }
    // The error arrives with the pop-up already open, so a caller that catches it still has a
    // window to close.
    ASSERT_TRUE(control->IsOpen());
    EXPECT_EQ(control->ShownControl(), nullptr);
    // Moving the control or its panel into the pop-up would change these parents; both must be
    // untouched for the names PopUp1 and HostBox.
    EXPECT_EQ(control->parentWidget(), hostBox);
    EXPECT_EQ(hostBox->parentWidget(), &form);
    control->ClosePopUp();
    EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
    EXPECT_TRUE(Arrow()->isEnabled());
  }
}

// A click has no caller: the error stays inside the control, and the pop-up opens empty.
TEST_F(PopUpFixture, ClickingWithAnUnknownNameOpensAnEmptyPopUp) {
  control->setCtrlName("NoSuchControl");
  // A PopUpError that escaped the click's event handler would fail the test on this line.
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(control->IsOpen());
  EXPECT_EQ(control->ShownControl(), nullptr);
  control->ClosePopUp();
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
}

TEST_F(PopUpFixture, ShowingWhileOpenAndClosingWhileClosedDoNothing) {
  control->ClosePopUp();
  EXPECT_TRUE(log.isEmpty());
  control->ShowPopUp();
  QWidget* window = control->PopUpWindowHandle();
  control->ShowPopUp();
  // The second call keeps the same window and raises no second BeforePopUp, as the log below
  // confirms.
  EXPECT_EQ(control->PopUpWindowHandle(), window);
  control->ClosePopUp();
  control->ClosePopUp();
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
}

TEST_F(PopUpFixture, ReceivingTheFocusClosesWithoutAfterPopUp) {
  control->setCtrlName("Picture4");
  control->ShowPopUp();
  // Closes the pop-up and hands the palette back as ClosePopUp does, but leaves AfterPopUp out of
  // the log.
  control->UserControl_EnterFocus();
  EXPECT_FALSE(control->IsOpen());
  EXPECT_TRUE(Arrow()->isEnabled());
  EXPECT_EQ(palette->parentWidget(), &form);
  EXPECT_EQ(log, QStringList{"BeforePopUp"});

  // The control's own focus-in takes the same road, and a later close is a normal one.
  control->ShowPopUp();
  // Sent straight to the control, so the result does not depend on the window system granting the
  // focus.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(control, &focusIn);
  EXPECT_FALSE(control->IsOpen());
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "BeforePopUp"}));
  control->ShowPopUp();
  control->ClosePopUp();
  // The silence must cover just the close caused by the focus, not carry over to the next one.
  EXPECT_EQ(log.last(), "AfterPopUp");
}

TEST_F(PopUpFixture, ClickingTheTextOrTheArrowOpensThePopUp) {
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(control->IsOpen());
  // Needed before the second click, since the arrow is disabled while the pop-up is open.
  control->ClosePopUp();
  QTest::mouseClick(Arrow(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(control->IsOpen());
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp", "BeforePopUp"}));
}

TEST_F(PopUpFixture, TheArrowIsDrawnPushedOnlyWhileTheButtonIsHeldOnIt) {
  QWidget* arrow = Arrow();
  EXPECT_FALSE(arrow->property("pushed").toBool());
  QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
  // An unknown property also reads as false, so this true value is what shows that the arrow
  // really sets it.
  EXPECT_TRUE(arrow->property("pushed").toBool());
  EXPECT_FALSE(control->IsOpen()) << "the arrow opens on the click, not the press";
  QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(500, 3));
  EXPECT_FALSE(arrow->property("pushed").toBool());
  EXPECT_FALSE(control->IsOpen()) << "released away from the arrow: no click";
}

TEST_F(PopUpFixture, ADisabledControlIgnoresClicks) {
  control->setEnabled(false);
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
  // The arrow is a child of the control, so Qt disables it too. The empty log shows that not even
  // BeforePopUp is raised.
  QTest::mouseClick(Arrow(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(control->IsOpen());
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(PopUpFixture, ClickingAnywhereOutsideThePopUpClosesItAndRaisesAfterPopUp) {
  control->setCtrlName("Picture4");
  control->ShowPopUp();
  QPointer<QWidget> window = control->PopUpWindowHandle();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(QApplication::activePopupWidget(), window);
  // A plain pointer, used below as the key for Find: the QPointer would become null if the window
  // were already deleted.
  const QObject* watched = window;
  // Through the form's window, as the platform delivers it, so the toolkit's pop-up
  // handling sees the click.
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, elsewhere->mapTo(&form, QPoint(5, 5)));
  EXPECT_FALSE(control->IsOpen());
  // The click may already have let the deferred deletion run, so a deleted window counts as well
  // as a hidden one.
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
  EXPECT_EQ(palette->parentWidget(), &form);
  EXPECT_TRUE(Arrow()->isEnabled());
  EXPECT_EQ(WinProc::Find(watched), nullptr);
}

TEST_F(PopUpFixture, ClickingTheControlWhileOpenOnlyClosesIt) {
  control->ShowPopUp();
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, control->mapTo(&form, QPoint(10, 10)));
  // Gives a queued reopening the chance to happen before the check. The click that closes the
  // pop-up must not also count as a click on the control, which would open it again.
  QCoreApplication::processEvents();
  EXPECT_FALSE(control->IsOpen());
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
}

TEST_F(PopUpFixture, AClickInsideThePopUpLeavesItOpen) {
  control->setCtrlName("Picture4");
  control->ShowPopUp();
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(control->IsOpen());
  EXPECT_EQ(log, QStringList{"BeforePopUp"});
}

TEST_F(PopUpFixture, ClosingFromThePaletteMousePressIsSafe) {
  // The client closes the pop-up from the palette's own mouse press.
  control->setCtrlName("Picture4");
  // Returns false from the filter, so the palette still handles the press after ClosePopUp has
  // moved it back to the form.
  struct CloseOnPress : QObject {
    PopUp* control;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress) control->ClosePopUp();
      return false;
    }
  } closeOnPress;
  closeOnPress.control = control;
  palette->installEventFilter(&closeOnPress);
  control->ShowPopUp();
  // Through the pop-up's own window, as the platform delivers it.
  QWindow* window = control->PopUpWindowHandle()->windowHandle();
  ASSERT_NE(window, nullptr);
  // Sends a press and a release: the press closes the pop-up, and the release comes when the
  // window is already closed, so the window must outlast the event being delivered.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
  palette->removeEventFilter(&closeOnPress);
  EXPECT_FALSE(control->IsOpen());
  EXPECT_EQ(palette->parentWidget(), &form);
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
}

TEST_F(PopUpFixture, EscapeClosesThePopUpLikeAClickOutside) {
  control->ShowPopUp();
  QTest::keyClick(control->PopUpWindowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(control->IsOpen());
  EXPECT_EQ(log, (QStringList{"BeforePopUp", "AfterPopUp"}));
}

// The pop-up never takes the activation from the form, so the window manager keeps drawing
// the form's title bar as active.
TEST_F(PopUpFixture, TheFormStaysTheActiveWindowWhileThePopUpIsOpen) {
  form.activateWindow();
  // If the form never became active, the checks that it stays active would mean nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  control->ShowPopUp();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &form);
  EXPECT_TRUE(form.isActiveWindow());
  control->ClosePopUp();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &form);
}

TEST_F(PopUpFixture, TheClosedWindowIsNoLongerWatched) {
  // Compared as a difference, so windows watched for other reasons do not disturb the test.
  const int before = WinProc::Count();
  control->ShowPopUp();
  QWidget* window = control->PopUpWindowHandle();
  EXPECT_EQ(WinProc::Count(), before + 1);
  ASSERT_NE(WinProc::Find(window), nullptr);
  control->ClosePopUp();
  EXPECT_EQ(WinProc::Count(), before);
  // The deferred deletes have not been run yet, so it is the close itself that ends the watching,
  // not the window's destruction.
  EXPECT_EQ(WinProc::Find(window), nullptr);
}

TEST_F(PopUpFixture, EndingTheControlWhileOpenGivesTheControlBackAndRemovesThePopUp) {
  control->setCtrlName("Picture4");
  const int before = WinProc::Count();
  control->ShowPopUp();
  QPointer<QWidget> window = control->PopUpWindowHandle();
  delete control;
  control = nullptr;
  EXPECT_EQ(palette->parentWidget(), &form);
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(WinProc::Count(), before);
  // Destroying the control closes the pop-up without AfterPopUp; handlers hear nothing from a
  // control that is going away.
  EXPECT_EQ(log, QStringList{"BeforePopUp"});
  testing::RunDeferredDeletes();
  EXPECT_TRUE(window.isNull());
}

TEST(PopUpLifetime, EndingTheFormWhileOpenEndsThePopUpAndTheShownControl) {
  testing::TestApplication();
  const int before = WinProc::Count();
  auto* form = new QWidget;
  auto* control = new PopUp(form);
  auto* palette = new QLabel(form);
  palette->setObjectName("Picture4");
  control->setCtrlName("Picture4");
  form->show();
  control->ShowPopUp();
  QPointer<QWidget> window = control->PopUpWindowHandle();
  QPointer<QLabel> shown = palette;
  delete form;
  EXPECT_EQ(WinProc::Count(), before);
  // The window outlives the form until the deferred deletes run, but must already be hidden and
  // unwatched.
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(window->isVisible());
  testing::RunDeferredDeletes();
  EXPECT_TRUE(window.isNull());
  // Checked after the deletes because the palette was moved into the pop-up window and may end
  // with that window instead of the form.
  EXPECT_TRUE(shown.isNull());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(PopUpAbout, ShowsTheCreditsInAnInformationBox) {
  testing::TestApplication();
  PopUp control;
  QString shownText;
  // The box blocks About() in its own event loop, so the closing step is queued beforehand and
  // runs inside that loop. The text is copied before accept() ends the box.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    box->accept();
  });
  control.About();
  EXPECT_TRUE(shownText.contains("OrvoPopUp")) << shownText.toStdString();
}

}  // namespace
}  // namespace tovalo::popup
