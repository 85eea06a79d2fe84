// frmSysTray offscreen (no tray there: the icon is never shown, the rest works), and frmMain's
// handling of its clicks and items, and its collapse and expand.
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "WindowsFixture.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/SysTray.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::ui {
namespace {

// Each call gives an icon with a cache key of its own, even for the same colour, so a test that
// compares keys must keep the icon it passed in.
QIcon Picture(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// The visible entries of the menu as drawn: "-" for a separator, the default in brackets.
QStringList Drawn(const SysTray& tray) {
  QStringList out;
  for (QAction* a : tray.popupMenu()->actions()) {
    if (a->isSeparator()) {
      out << "-";
      continue;
    }
    // The marks add up: a bold entry that is also disabled reads "[text] (grey)". Ampersands for
    // the shortcut letters stay in the text.
    QString text = a->font().bold() ? "[" + a->text() + "]" : a->text();
    if (!a->isEnabled()) text += " (grey)";
    out << text;
  }
  return out;
}

// The text must match with its ampersand, as in "E&xit Tovalo2". The first match is returned, or
// null when there is none.
QAction* Entry(const SysTray& tray, const QString& text) {
  for (QAction* a : tray.popupMenu()->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Every signal of the tray is written into one list, so a test checks the order across different
// signals as well as their arguments, as in "down 2" followed by "up 2".
class SysTrayTest : public ::testing::Test {
 protected:
  SysTrayTest() : tray(Picture(Qt::red), "Tovalo2 Client") {
    QObject::connect(&tray, &SysTray::SysTrayMouseDown,
                     [this](int b) { events << QString("down %1").arg(b); });
    QObject::connect(&tray, &SysTray::SysTrayMouseUp,
                     [this](int b) { events << QString("up %1").arg(b); });
    QObject::connect(&tray, &SysTray::SysTrayMouseMove, [this] { events << "move"; });
    QObject::connect(&tray, &SysTray::SysTrayDoubleClick,
                     [this](int b) { events << QString("double %1").arg(b); });
    QObject::connect(&tray, &SysTray::MenuClick, [this](int i, const QString& key) {
      events << QString("menu %1 %2").arg(i).arg(key);
    });
  }
  // The tests count on the indexes this order gives: 0 showhide, 1 about, 2 the separator, 3 exit.
  void AddFour() {
    tray.AddMenuItem("Show/Hide Tovalo2", "showhide", true);
    tray.AddMenuItem("&About Tovalo2", "about", false);
    tray.AddMenuItem("-", "sep1", false);
    tray.AddMenuItem("E&xit Tovalo2", "exit", false);
  }

  SysTray tray;
  QStringList events;
};

TEST_F(SysTrayTest, PlatformClicksBecomeTheTrayEvents) {
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    QStringList expected;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, {"down 1"}},  // a left click, reported on release
      {QSystemTrayIcon::Context, {"down 2", "up 2"}},
      {QSystemTrayIcon::DoubleClick, {"double 1"}},
      {QSystemTrayIcon::MiddleClick, {}},
      {QSystemTrayIcon::Unknown, {}},
  };
  for (const Case& c : cases) {
    events.clear();
    // Called directly, since offscreen there is no tray icon to click.
    tray.OnActivated(c.reason);
    EXPECT_EQ(events, c.expected) << c.reason;
  }
}

TEST_F(SysTrayTest, ToolTipIsCutToSixtyThreeCharacters) {
  EXPECT_EQ(tray.ToolTip(), "Tovalo2 Client");
  const QString s63(63, 'n');
  // In turn: exactly 63 characters stay whole, 66 lose the last three, a letter outside ASCII
  // survives, and a null character ends the text, so "ab", null, "cd" becomes "ab".
  for (const auto& [in, out] :
       {std::pair{s63, s63}, std::pair{s63 + "xyz", s63},
        std::pair{QString("Tovalo2 - Zo\u00eb"), QString("Tovalo2 - Zo\u00eb")},
        std::pair{QString("ab") + QChar(0) + "cd", QString("ab")}}) {
    tray.ToolTip(in);
    EXPECT_EQ(tray.ToolTip(), out);
    EXPECT_EQ(tray.trayIcon()->toolTip(), out);
  }
}

// A caption holding what looks like markup shows as typed, never as markup.
TEST_F(SysTrayTest, ToolTipShowsMarkupLiterally) {
  // The fourth text already holds an entity: it must still read "a &lt; b" and not turn into "a <
  // b".
  for (const QString& text :
       {QString("Tovalo2 - <b>x</b>"), QString("Tovalo2 - a & b"),
        QString("Tovalo2 - <a href=\"x\">y</a>"), QString("Tovalo2 - a &lt; b"),
        QString("Tovalo2 - plain")}) {
    tray.ToolTip(text);
    EXPECT_EQ(tray.ToolTip(), text);
    // As Qt's tool tip reads it.
    const QString tip = tray.trayIcon()->toolTip();
    QTextDocument shown;
    // The platform tip may differ from the caption as long as it displays the same, so it is
    // rendered the way its content would be taken, as HTML or as plain text, and the result
    // compared.
    if (Qt::mightBeRichText(tip)) {
      shown.setHtml(tip);
    } else {
      shown.setPlainText(tip);
    }
    EXPECT_EQ(shown.toPlainText(), text) << tip.toStdString();
  }
}

TEST_F(SysTrayTest, TheSameIconTwiceUpdatesThePlatformOnce) {
  const QIcon blue = Picture(Qt::blue);
  // Setting the current icon again is not an update, and the icon given to the constructor is not
  // counted either, hence 0.
  tray.IconHandle(tray.IconHandle());
  EXPECT_EQ(tray.iconUpdates(), 0);
  tray.IconHandle(blue);
  tray.IconHandle(blue);
  EXPECT_EQ(tray.iconUpdates(), 1);
  EXPECT_EQ(tray.trayIcon()->icon().cacheKey(), blue.cacheKey());
  // A different icon counts again, so the check is against the current icon and does not stop
  // after the first change.
  tray.IconHandle(Picture(Qt::green));
  EXPECT_EQ(tray.iconUpdates(), 2);
}

TEST_F(SysTrayTest, MenuShowsTheModelAndReportsTheItemsIndexAndKey) {
  EXPECT_TRUE(Drawn(tray).isEmpty());  // element 0 exists unseen
  AddFour();
  tray.EnableMenuItem(1, false);
  EXPECT_EQ(Drawn(tray),
            (QStringList{"[Show/Hide Tovalo2]", "&About Tovalo2 (grey)", "-", "E&xit Tovalo2"}));
  // The separator takes an index too, so exit reports 3 and not 2.
  Entry(tray, "E&xit Tovalo2")->trigger();
  EXPECT_EQ(events, QStringList{"menu 3 exit"});

  events.clear();
  tray.RemoveMenuItem(1);
  tray.DefaultMenuIndex(7);  // no such item: the first is bold
  EXPECT_EQ(Drawn(tray), (QStringList{"[Show/Hide Tovalo2]", "-", "E&xit Tovalo2"}));
  // With about gone, exit has moved from index 3 to 2, while its key is unchanged.
  Entry(tray, "E&xit Tovalo2")->trigger();
  EXPECT_EQ(events, QStringList{"menu 2 exit"});
}

// The item is removed while its own action is still being triggered, so the menu must survive
// losing an entry in the middle of that signal.
TEST_F(SysTrayTest, AHandlerMayRemoveTheChosenItem) {
  AddFour();
  // Connected after the fixture's recorder, so the click is written down before the item goes.
  QObject::connect(&tray, &SysTray::MenuClick,
                   [this](int index, const QString&) { tray.RemoveMenuItem(index); });
  Entry(tray, "&About Tovalo2")->trigger();
  // Lets work queued by the removal run before the menu is read and used again.
  QApplication::processEvents();
  EXPECT_EQ(Drawn(tray), (QStringList{"[Show/Hide Tovalo2]", "-", "E&xit Tovalo2"}));
  Entry(tray, "E&xit Tovalo2")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Drawn(tray), (QStringList{"[Show/Hide Tovalo2]", "-"}));
  EXPECT_EQ(events, (QStringList{"menu 1 about", "menu 2 exit"}));
}

TEST_F(SysTrayTest, ShowMenuOpensTheMenu) {
  AddFour();
  // ShowMenu has to return with the menu still open; if it waited for a choice, the check below
  // would not be reached.
  tray.ShowMenu();
  EXPECT_TRUE(tray.popupMenu()->isVisible());
  tray.popupMenu()->close();
}

// Each test starts the windows itself, with or without a tray.
class TrayHandlingTest : public WindowsFixture {
 protected:
  // The base fixture answers OK. With No, an exit question leaves the program running unless the
  // test sets another answer.
  TrayHandlingTest() { answer = kAnswerNo; }
  void Start(bool trayAvailable = true) {
    // Set before the base Start, which builds the core from config.
    config.trayAvailable = trayAvailable;
    WindowsFixture::Start();
  }
  // Adds the user list, which the base LogIn leaves to the test.
  void LogIn() {
    WindowsFixture::LogIn();
    core->OnBytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob"}, {}));
  }
  MainWindow& main() { return windows->mainWindow(); }
  SysTray& tray() { return *main().sysTray(); }
  // Looks up the item's index by key and emits the signal itself, bypassing the drawn menu. A key
  // that is not in the model emits nothing.
  void Menu(const QString& key) {
    const std::vector<TrayMenuItem>& items = tray().menuModel().items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (items[i].key == key.toStdString()) emit tray().MenuClick(i, key);
  }
  void FinishMove() {
    for (int i = 0; i < 100 && main().moving(); ++i) main().StepHeight();
  }
};

TEST_F(TrayHandlingTest, FrmMainSetsUpItsFourItemsIconAndTip) {
  Start();
  EXPECT_EQ(Drawn(tray()),
            (QStringList{"[Show/Hide Tovalo2]", "&About Tovalo2", "-", "E&xit Tovalo2"}));
  std::vector<std::string> keys;
  for (const TrayMenuItem& item : tray().menuModel().items()) keys.push_back(item.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"showhide", "about", "sep1", "exit"}));
  // Equal cache keys show that the tray holds the window's own icon, not just one that looks
  // alike.
  EXPECT_EQ(tray().IconHandle().cacheKey(), main().windowIcon().cacheKey());
  windows->OnCaptionChanged("Tovalo2 - alice");
  EXPECT_EQ(tray().ToolTip(), "Tovalo2 - alice");
}

TEST_F(TrayHandlingTest, LeftClickTogglesTheWindowOnlyWhileConnected) {
  Start();
  emit tray().SysTrayMouseDown(kLeftButton);
  EXPECT_FALSE(main().isVisible());  // not connected, no reconnect dialog: nothing
  LogIn();
  // An assertion that stops the test, because the toggles below mean nothing unless the window
  // starts out visible.
  ASSERT_TRUE(main().isVisible());
  emit tray().SysTrayMouseDown(kLeftButton);
  EXPECT_FALSE(main().isVisible());
  emit tray().SysTrayMouseDown(kLeftButton);
  EXPECT_TRUE(main().isVisible());
}

TEST_F(TrayHandlingTest, RightClickShowsTheMenu) {
  Start();
  emit tray().SysTrayMouseDown(kRightButton);
  EXPECT_TRUE(tray().popupMenu()->isVisible());
  tray().popupMenu()->close();
  EXPECT_FALSE(main().isVisible());
}

TEST_F(TrayHandlingTest, LeftClickWithTheReconnectDialogOpenBringsTheDialogForward) {
  Start();
  LogIn();
  main().hide();
  host.state = SocketState::Closed;
  core->OnPeerClosed();
  bool clicked = false;
  QWidget* dialog = nullptr;
  QWidget* forward = nullptr;
  bool mainShown = true;
  // The dialog is modal: the click comes from its own event loop once it is open.
  QTimer poll;
  // A zero timer fires on each pass of the event loop, including the dialog's own; it returns at
  // once until the dialog is really on screen.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clicked || windows->connectDialog() == nullptr || !windows->connectDialog()->isVisible())
      return;
    // Set before anything else because Until below runs the event loop again, and a further
    // timeout there must not repeat the click.
    clicked = true;
    dialog = windows->connectDialog();
    // Main is put in front first, so the dialog can only end up active through the click.
    main().show();
    main().activateWindow();
    emit tray().SysTrayMouseDown(kLeftButton);
    Until([&] { return QApplication::activeWindow() == dialog; }, 2000);
    forward = QApplication::activeWindow();
    mainShown = main().isVisible();
    // Ends the dialog's modal loop. Without it the outer Until would wait for connectDialog to
    // become null until its time ran out.
    windows->connectDialog()->done(0);
  });
  poll.start(0);
  ASSERT_TRUE(Until([&] { return clicked && windows->connectDialog() == nullptr; }));
  EXPECT_EQ(forward, dialog);
  EXPECT_TRUE(mainShown);  // not toggled away by the click
}

TEST_F(TrayHandlingTest, ExitAsksAndOnlyNoKeepsTheProgram) {
  struct Case {
    int answer;
    int exits;
  };
  for (const Case c : {Case{kAnswerNo, 0}, Case{kAnswerYes, 1}}) {
    asked.clear();
    exits = 0;
    // The second case starts afresh: the old windows go first, then the core they were built on,
    // and the answer is set before the new Start.
    windows.reset();
    core.reset();
    answer = c.answer;
    Start();
    Menu("exit");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Are you sure that you wish to exit Tovalo2?");
    EXPECT_EQ(asked[0].caption, "Exit?");
    EXPECT_TRUE(asked[0].yesNo);
    EXPECT_TRUE(asked[0].icon);
    EXPECT_EQ(exits, c.exits) << c.answer;
  }
}

TEST_F(TrayHandlingTest, ShowHideWorksInEveryStateAndAboutOpensTheSplash) {
  Start();  // not connected
  Menu("showhide");
  EXPECT_TRUE(main().isVisible());
  // The main window is an ordinary one, while the about window below stays on top.
  EXPECT_FALSE(main().windowFlags() & Qt::WindowStaysOnTopHint);
  Menu("showhide");
  EXPECT_FALSE(main().isVisible());

  ASSERT_EQ(windows->aboutWindow(), nullptr);
  Menu("about");
  ASSERT_NE(windows->aboutWindow(), nullptr);
  EXPECT_TRUE(windows->aboutWindow()->isVisible());
  EXPECT_TRUE(windows->aboutWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(asked.empty());
}

TEST_F(TrayHandlingTest, MenuKeysAreMatchedInAnyLetterCase) {
  Start();
  emit tray().MenuClick(0, "ShowHide");
  EXPECT_TRUE(main().isVisible());
  // Neither the unknown key nor index 9, past the four items, has any effect: the window stays
  // shown and nothing is asked.
  emit tray().MenuClick(9, "no such key");
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(asked.empty());
}

TEST_F(TrayHandlingTest, ExpandThenCollapseReturnsToExactly3795Twips) {
  Start();
  QSignalSpy expanded(&main(), &MainWindow::expandedChanged);
  QToolButton* button = main().collapseButton();
  EXPECT_EQ(main().height(), Twips(3795));
  EXPECT_TRUE(main().IsCollapsed());
  EXPECT_EQ(button->toolTip(), "Expand the Tovalo2 window");

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(main().moving());
  // IsCollapsed turns false as soon as the expansion starts, not when it reaches full height.
  EXPECT_FALSE(main().IsCollapsed());
  FinishMove();
  EXPECT_EQ(main().height(), Twips(5700));
  EXPECT_EQ(button->toolTip(), "Shrink the Tovalo2 window");

  QTest::mouseClick(button, Qt::LeftButton);
  FinishMove();
  EXPECT_EQ(main().height(), Twips(3795));
  EXPECT_TRUE(main().IsCollapsed());
  EXPECT_EQ(button->toolTip(), "Expand the Tovalo2 window");
  // One signal for each click, not one for each step of the height: first true for the expansion,
  // then false for the collapse.
  ASSERT_EQ(expanded.count(), 2);
  EXPECT_TRUE(expanded[0][0].toBool());
  EXPECT_FALSE(expanded[1][0].toBool());
}

TEST_F(TrayHandlingTest, ACollapseMidExpandGoesBackDown) {
  Start();
  main().ToggleCollapse();
  for (int i = 0; i < 5; ++i) main().StepHeight();
  const int midway = main().height();
  main().ToggleCollapse();
  // No StepHeight has run since the toggle, so the toggle itself must already take the first step
  // down.
  EXPECT_LT(main().height(), midway);
  FinishMove();
  EXPECT_EQ(main().height(), Twips(3795));
  EXPECT_TRUE(main().IsCollapsed());
  main().Expand();
  FinishMove();
  EXPECT_EQ(main().height(), Twips(5700));
  main().Expand();  // already expanded: nothing
  EXPECT_FALSE(main().moving());
}

TEST_F(TrayHandlingTest, WithoutATrayTheWindowShowsAndItsCloseBoxMinimises) {
  Start(false);
  LogIn();
  ASSERT_TRUE(main().isVisible());
  main().close();
  // Qt still counts a minimised window as visible, so both checks hold together; a hidden window
  // would fail the first.
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().isMinimized());
  core->ExitClient();  // a real close still closes
  EXPECT_FALSE(main().isVisible());
  EXPECT_EQ(exits, 1);
}

TEST_F(TrayHandlingTest, WithATrayTheCloseBoxHidesAndExitTakesTheIconAway) {
  Start(true);
  LogIn();
  main().close();
  EXPECT_FALSE(main().isVisible());
  core->ExitClient();
  EXPECT_FALSE(tray().trayIcon()->isVisible());
}

}  // namespace
}  // namespace tovalo::client::ui
