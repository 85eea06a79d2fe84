// The main window over a started core: what it shows, and what its buttons, lists and
// close box hand to the core.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "CoreFixture.h"
#include "MemoryQueue.h"
#include "QtTestApp.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::testing {
namespace {

using std::chrono::milliseconds;
using ui::MainWindow;

// Runs a real core with the window on top and replaces the questions to the operator by recorded
// answers. Tests act on the window through Click() and Select(), move time with host, and then
// look at the core, the queues or the texts collected in asked and shown.
class MainWindowTest : public DoriraduCoreTest {
 protected:
  void SetUp() override {
    TestApplication();
    options.headless = false;
    // The window reads from a running core, so the core starts first, with the option already set.
    StartCore();
    window = std::make_unique<MainWindow>(*core, queued, mobiles, "2.1.0 (today)");
    // These stand in for modal boxes, which would block the test until someone answered. They are
    // set before the window is shown and read answer and quitAnswer at each call, so a test can
    // change either one halfway through.
    ui::OperatorPrompts prompts;
    prompts.ask = [this](const QString& prompt, const QString& title, const QString&) {
      asked.push_back(title + ": " + prompt);
      return answer;
    };
    prompts.show = [this](const QString& text) { shown.push_back(text); };
    prompts.confirmQuit = [this] { return quitAnswer; };
    window->setPrompts(prompts);
    window->show();
  }
  // The window refers to the core and the queues, so it goes first, while they all still exist.
  void TearDown() override { window.reset(); }

  QTreeView* table() { return window->connectionView(); }
  // Reads through the view's model, so after a heading click row 0 is the first row as shown, not
  // the first in the core's table.
  QString Cell(int row, int column) {
    return table()->model()->index(row, column).data().toString();
  }
  // Selects the rows whose Channel column holds these channels.
  void Select(std::initializer_list<ConnectionId> ids) {
    // Starts from an empty selection and adds whole rows one by one. A channel that is not shown
    // selects nothing and raises no failure.
    table()->clearSelection();
    for (ConnectionId id : ids)
      for (int row = 0; row < table()->model()->rowCount(); ++row)
        if (Cell(row, 0) == QString::number(id.channel))
          table()->selectionModel()->select(
              table()->model()->index(row, 0),
              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void Click(const char* button) { window->button(button)->click(); }

  // Declared before window, so the queues would outlive it in any case.
  MemoryQueue queued, mobiles;
  std::unique_ptr<MainWindow> window;
  std::vector<QString> asked, shown;
  // The text the prompt gives for a cancelled question. Unless a test sets another answer, each
  // prompt counts as cancelled.
  QString answer = "*cancelled*";
  bool quitAnswer = false;
};

TEST_F(MainWindowTest, OpensCollapsedAtTheTopLeftAndTheExpandButtonTogglesTheEventList) {
  EXPECT_EQ(window->windowTitle(), "Tovalo2 Doriradu");
  EXPECT_EQ(window->pos(), QApplication::primaryScreen()->availableGeometry().topLeft());
  // The width is the same in both states; only the height changes, from 5300 to 7000 twips.
  const QSize collapsed = ui::FramedClientSize(MainWindow::kWidthTwips, 5300);
  const QSize expanded = ui::FramedClientSize(MainWindow::kWidthTwips, 7000);
  EXPECT_EQ(window->size(), collapsed);
  // The status bar takes the lowest 375 twips, so a list starting at or below its top edge is out
  // of sight. Expanding has to bring the list's lower edge above that same line.
  EXPECT_GE(window->eventList()->geometry().top(), collapsed.height() - ui::Twips(375))
      << "the event list lies below the visible area";

  window->button("Expand")->click();
  EXPECT_TRUE(window->expanded());
  EXPECT_EQ(window->size(), expanded);
  EXPECT_LE(window->eventList()->geometry().bottom(), expanded.height() - ui::Twips(375))
      << "the event list shows above the status bar";
  window->button("Expand")->click();
  EXPECT_EQ(window->size(), collapsed);

  // The mobile list is kept out of sight by its position, not by being hidden, so other tests can
  // still press on its rows.
  EXPECT_GE(window->mobileView()->x(), window->width()) << "beyond the right edge";
}

TEST_F(MainWindowTest, ShowsTheConnectionTableWithItsCountAndColumns) {
  EXPECT_EQ(window->countLabel()->text(), "0");
  const ConnectionId alice = LogIn("alice", "PC1");
  // A connection without a login: it counts in the label and has a row, but shows a waiting text
  // for its name and no timeout.
  Connect();
  EXPECT_EQ(window->countLabel()->text(), "2");
  QHeaderView* header = table()->header();
  const QStringList titles{"Channel", "Username", "Workstation", "Timeout"};
  // The columns share the room inside the frame, so the frame's width is taken off on both sides.
  // Each share is rounded down: 333 pixels give 66 to a 20 percent column, which is why the same
  // whole-number formula is repeated below.
  const int width = table()->width() - 2 * table()->frameWidth();
  const int percent[] = {20, 30, 30, 20};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table()->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
    EXPECT_EQ(header->sectionSize(i), width * percent[i] / 100);
  }
  EXPECT_EQ(Cell(0, 0), "1");
  // The Username column shows "Alice" for the login "alice": the name on display is not the login
  // as typed.
  EXPECT_EQ(Cell(0, 1), "Alice");
  EXPECT_EQ(Cell(0, 2), "PC1");
  EXPECT_EQ(Cell(0, 3), "600");
  EXPECT_EQ(Cell(1, 1), "Awaiting verification");
  EXPECT_EQ(Cell(1, 3), "");

  Select({alice});
  // Three seconds take the timeout from 600 to 597. The row is updated in place, because a row
  // removed and added again would lose its selection.
  host.AdvanceSeconds(3);  // the time-out ticks change the row
  EXPECT_EQ(Cell(0, 3), "597");
  EXPECT_EQ(window->SelectedConnections(), std::vector<ConnectionId>{alice})
      << "the selection survives the ticks";
  PeerCloses(alice);
  EXPECT_EQ(window->countLabel()->text(), "1");
}

TEST_F(MainWindowTest, AHeadingClickSortsByThatColumnsTextAscending) {
  // The logins arrive in an order that differs from the sorted one, so the check cannot pass by
  // accident. bob is shown as "Bobby", and it is the shown text that is sorted.
  LogIn("carol", "PC3");
  LogIn("alice", "PC1");
  LogIn("bob", "PC2");
  QHeaderView* header = table()->header();
  // The click lands 5 pixels into the second column, halfway down the header, in the coordinates
  // of the header's viewport.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(Cell(0, 1), "Alice");
  EXPECT_EQ(Cell(1, 1), "Bobby");
  EXPECT_EQ(Cell(2, 1), "Carol");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(Cell(0, 1), "Alice") << "always ascending";
}

TEST_F(MainWindowTest, DisconnectRemovesTheSelectedRowsInTableOrder) {
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  const ConnectionId waiting = Connect();
  Click("Disconnect");  // nothing selected
  // Lets queued work run, so a disconnect wrongly started without a selection would show in the
  // count.
  host.RunPending();
  EXPECT_EQ(core->connections().size(), 3u);

  QHeaderView* header = table()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  // waiting is selected before alice, yet the events below name Alice first: the order in which
  // rows were picked does not matter.
  Select({waiting, alice});  // shown in the order Alice, Awaiting verification, Bobby
  Click("Disconnect");
  // The disconnects finish through the host's timers, so time has to move before the table is
  // checked.
  host.AdvanceSeconds(1);
  EXPECT_FALSE(InTable(alice));
  EXPECT_FALSE(InTable(waiting));
  EXPECT_TRUE(InTable(bob));
  const std::vector<std::string> events = Events();
  const auto first = std::find(events.begin(), events.end(), "Rejecting Alice");
  // An ASSERT rather than an EXPECT, because the next line reads the entry after it and must not
  // run past the end.
  ASSERT_NE(first, events.end());
  EXPECT_EQ(*(first + 1), "Rejecting Awaiting verification") << "table order, not view order";
  EXPECT_EQ(window->countLabel()->text(), "1");
}

TEST_F(MainWindowTest, PopupAndSendMessageAskFirstAndSendOnlyWhenNotCancelled) {
  const ConnectionId alice = LogIn("alice", "PC1");
  const ConnectionId bob = LogIn("bob", "PC2");
  // With no row selected, both buttons return before asking, so the operator is not made to type a
  // text that would go nowhere.
  Click("Pop-up message");
  Click("Send Message");
  EXPECT_TRUE(asked.empty()) << "no prompt without a selected row";

  Select({alice, bob});
  // This is the first question, asked[0]. The two clicks after the answer is set are asked[1] and
  // asked[2], which is why the wording for the message is looked up at index 2.
  Click("Pop-up message");  // cancelled
  host.AdvanceSeconds(1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Enter message: Enter the pop-up message you would like to send");
  EXPECT_TRUE(Received(alice, "popupmessage").empty());

  // The prompt reads this member when it is called, so both clicks below get the same text.
  answer = "Fire drill";
  Click("Pop-up message");
  Click("Send Message");
  host.AdvanceSeconds(1);
  EXPECT_EQ(asked[2], "Enter message: Enter the Tovalo2 message you would like to send");
  for (ConnectionId id : {alice, bob}) {
    // Exactly one of each kind per client: the cancelled attempt left nothing behind to be sent
    // later. The pop-up carries its text in field 1, the message has its sender there and the text
    // in field 2.
    ASSERT_EQ(Received(id, "popupmessage").size(), 1u);
    EXPECT_EQ(Received(id, "popupmessage")[0].field(1), "Fire drill");
    ASSERT_EQ(Received(id, "message").size(), 1u);
    EXPECT_EQ(Received(id, "message")[0].field(1), "Tovalo2 Doriradu");
    EXPECT_EQ(Received(id, "message")[0].field(2), "Fire drill");
  }
}

// What Windows-1252 cannot carry would reach the users as "?": refused, nothing sent.
TEST_F(MainWindowTest, TypedTextWindows1252CannotCarryIsRefusedWithAMessage) {
  const ConnectionId alice = LogIn("alice", "PC1");
  Select({alice});
  // The accented letter and the euro sign fit the code page; the check mark and the Chinese
  // character do not. The check mark is typed twice but named once in the refusal, and with two
  // different characters the text ends in "them".
  answer = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2713 and \u2713\u4e2d");
  Click("Send Message");
  Click("Pop-up message");
  host.AdvanceSeconds(1);
  EXPECT_TRUE(Received(alice, "message").empty());
  EXPECT_TRUE(Received(alice, "popupmessage").empty());
  // One refusal for each of the two buttons: both check the text after the prompt and before
  // sending.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], QString::fromUtf8("Tovalo2 cannot carry \"\u2713\", \"\u4e2d\". Please "
                                        "type the text again without them."));

  // The same text without the two characters goes out as single bytes, E9 for the letter and 80
  // for the euro sign. The expected string is split before the 5 because a hex escape takes in
  // each hex digit that follows it.
  answer = QString::fromUtf8("Caf\u00e9 \u20ac5");  // all of it in the code page
  Click("Send Message");
  host.AdvanceSeconds(1);
  ASSERT_EQ(Received(alice, "message").size(), 1u);
  EXPECT_EQ(Received(alice, "message")[0].field(2),
            "Caf\xE9 \x80"
            "5");
}

TEST_F(MainWindowTest, ColumnTitlesAndMenuTextsAreTheCoreModels) {
  // The titles are compared with the core's own column table, so a column renamed there has to
  // show up here too. They are built from pointer and length and so do not rely on a terminating
  // zero.
  for (std::size_t i = 0; i < ConnectionTable::kColumns.size(); ++i)
    EXPECT_EQ(
        table()->model()->headerData(static_cast<int>(i), Qt::Horizontal).toString(),
        QString::fromLatin1(ConnectionTable::kColumns[i].title.data(),
                            static_cast<qsizetype>(ConnectionTable::kColumns[i].title.size())));
  QAbstractItemModel* queuedList = window->queuedView()->model();
  ASSERT_EQ(queuedList->columnCount(), 3);
  EXPECT_EQ(queuedList->headerData(0, Qt::Horizontal).toString(), "Time");
  EXPECT_EQ(window->mobileView()->model()->headerData(1, Qt::Horizontal).toString(), "From");
  EXPECT_EQ(window->deleteQueuedAction()->text(), "&Delete message");
}

TEST_F(MainWindowTest, EventListKeepsNinetyNineLinesAndTheStatusBarTheLatest) {
  QAbstractItemModel* lines = window->eventList()->model();
  // An ASSERT, since the lines below count on these six being there.
  ASSERT_EQ(lines->rowCount(), 6) << "the heading lines";
  EXPECT_EQ(lines->index(0, 0).data().toString(),
            "** This is a record of network transactions that Tovalo2 performs **");
  // Six heading lines and 150 events make 156 lines, and the list keeps the newest 99. The oldest
  // 57 go, the headings and events 0 to 50, which leaves event 149 in the last row, index 98.
  for (int i = 0; i < 150; ++i) core->eventLog().LogEvent("event " + std::to_string(i));
  EXPECT_EQ(lines->rowCount(), static_cast<int>(EventLog::kMaxLines));
  const QString last = lines->index(98, 0).data().toString();
  EXPECT_TRUE(last.endsWith(" - event 149"));
  EXPECT_EQ(window->statusText()->text(), last);
  EXPECT_EQ(window->eventList()->currentIndex().row(), 98) << "the newest line is selected";

  // The rectangle is in the list's own viewport coordinates, taken while the newest line is in
  // view.
  const QRect place = window->eventList()->visualRect(lines->index(98, 0));
  window->button("Expand")->click();
  // The single click selects the line and the double click then shows it in full.
  QTest::mouseClick(window->eventList()->viewport(), Qt::LeftButton, {}, place.center());
  QTest::mouseDClick(window->eventList()->viewport(), Qt::LeftButton, {}, place.center());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), last);

  window->eventList()->clearSelection();
  // The signal is sent by hand with a valid row while nothing is selected. The empty text shows
  // that the window goes by the selection and not by the row the signal carries.
  emit window->eventList()->doubleClicked(lines->index(0, 0));
  EXPECT_EQ(shown.back(), "") << "nothing selected: an empty message box";
}

TEST_F(MainWindowTest, QueuesShowTheirEntryOnDoubleClickAndDeleteFromTheirMenu) {
  // An entry is made of its column texts followed by the full text, and it is the full text that a
  // double click shows.
  queued.Add({{"2024/01/02 09:00:00", "bob", "Alice"}, "Message sent at ... Hi"});
  queued.Add({{"2024/01/02 09:05:00", "nobody", "Alice"}, "second"});
  mobiles.Add({{"Van", "Alice"}, ""});
  QTreeView* list = window->queuedView();
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "To");

  const QRect second = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "second");

  // The menu opens without blocking, so the press returns and the menu can be examined while it is
  // up.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, second.center());
  EXPECT_TRUE(window->queuedMenu()->isVisible());
  EXPECT_EQ(window->deleteQueuedAction()->text(), "&Delete message");
  window->queuedMenu()->hide();
  // Triggering the action directly stands in for choosing it in the menu. The second row is the
  // selected one, so the entry for bob has to be what remains.
  window->deleteQueuedAction()->trigger();
  ASSERT_EQ(queued.entries().size(), 1u);
  EXPECT_EQ(queued.entries()[0].columns[1], "bob");

  QTreeView* mobileList = window->mobileView();
  // No row of this list was clicked beforehand, and still the delete below finds the entry that
  // was pressed.
  QTest::mousePress(mobileList->viewport(), Qt::RightButton, {},
                    mobileList->visualRect(mobileList->model()->index(0, 0)).center());
  EXPECT_EQ(window->deleteMobileAction()->text(), "&Delete mobile message");
  window->mobileMenu()->hide();
  window->deleteMobileAction()->trigger();
  EXPECT_TRUE(mobiles.entries().empty());

  // A right press on empty space of an unselected list opens no menu.
  list->clearSelection();
  // A point 5 pixels from the lower left corner, well below the single row left in the list.
  QTest::mousePress(list->viewport(), Qt::RightButton, {},
                    QPoint(5, list->viewport()->height() - 5));
  EXPECT_FALSE(window->queuedMenu()->isVisible());
}

TEST_F(MainWindowTest, CloseBoxAsksAndNoKeepsEveryClientConnected) {
  const ConnectionId alice = LogIn("alice", "PC1");
  // Counts how often the close box is reported. The signal comes with No as well as with Yes, but
  // not when the program closes the window itself, so the count ends at 2.
  QSignalSpy splashGoes(window.get(), &MainWindow::closeBoxPressed);
  // The result says whether the program may go on to quit: false after No, with the client still
  // connected.
  EXPECT_FALSE(window->CloseBoxPressed());
  EXPECT_EQ(splashGoes.count(), 1);
  // Gives a disconnect that was only scheduled the time to happen before alice is looked up.
  host.AdvanceSeconds(1);
  EXPECT_TRUE(InTable(alice));
  EXPECT_FALSE(host.conn(alice).closedByCore);
  quitAnswer = true;
  EXPECT_TRUE(window->CloseBoxPressed());

  window->close();  // closed by the program itself: no question
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(splashGoes.count(), 2);
}

TEST_F(MainWindowTest, QuitYesWritesTheChangeAWriteHoldKeptBackAndNoLeavesItHeld) {
  host.AdvanceSeconds(15);  // a rebuild sets the hold
  // Changes the value in memory only. The save that follows is held back, so the file does not
  // have it yet, which the test needs as its starting point.
  core->configuration().SetUserValue("carol", "Messages", "kept");
  ASSERT_EQ(core->configuration().SaveConfig().outcome, SaveOutcome::Held);
  // Reads the file afresh at each call, so it can be asked both before and after the quit.
  const auto written = [this] {
    return ReadUnscrambled(dir.File("config.tvl")).find("Messages=kept") != std::string::npos;
  };
  EXPECT_FALSE(window->CloseBoxPressed());
  EXPECT_FALSE(written()) << "No keeps the Doriradu running, hold and all";
  quitAnswer = true;
  EXPECT_TRUE(window->CloseBoxPressed());
  EXPECT_TRUE(written());
  EXPECT_EQ(host.scheduledCount(), 0u) << "an orderly stop leaves no timer running";
}

TEST_F(MainWindowTest, TheTwoListsShowTheWindowsMarksThrough) {
  // The window's background is a picture held in its palette. Without a texture the image would be
  // null and the comparisons below would have nothing to compare.
  const QImage background = window->palette().brush(QPalette::Window).texture().toImage();
  ASSERT_FALSE(background.isNull()) << "the window is sprinkled";
  // The picture is made for the expanded height of 7000 twips, so expanding the window uncovers
  // background that already exists.
  EXPECT_EQ(background.size(), ui::FramedClientSize(MainWindow::kWidthTwips, 7000))
      << "over the whole form, the part below the fold included";
  for (QTreeView* list : {window->connectionView(), window->queuedView()}) {
    QWidget* viewport = list->viewport();
    const QImage shown = viewport->palette().brush(QPalette::Base).texture().toImage();
    // The part of the window the list covers, in window coordinates. Each list paints exactly that
    // piece of the picture as its own background, so it looks transparent; a list moved without a
    // new piece would fail here.
    const QRect under(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
    EXPECT_EQ(shown, background.copy(under)) << list->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, OptionsAndPasswordButtonsAskForTheirDialogs) {
  // The buttons only send a signal, and opening the dialog is left to whoever listens, so both can
  // be clicked here without a dialog coming up.
  QSignalSpy options(window.get(), &MainWindow::optionsRequested);
  QSignalSpy password(window.get(), &MainWindow::passwordRequested);
  Click("Options");
  EXPECT_EQ(options.count(), 1);
  EXPECT_EQ(password.count(), 0);
  Click("Password");
  EXPECT_EQ(password.count(), 1);
  EXPECT_EQ(window->button("Options")->geometry(), ui::TwipRect(3120, 4080, 975, 375));
}

TEST_F(MainWindowTest, StatusBarManagerIconVersionAndUsing) {
  EXPECT_EQ(window->statusText()->text(),
            "This is the Status Bar - Network messages are displayed here");
  // Plain text is set explicitly because a label would otherwise guess, and a log line containing
  // tags could be drawn as markup.
  EXPECT_EQ(window->statusText()->textFormat(), Qt::PlainText);
  EXPECT_EQ(window->usingLabel()->text(), "OFFICE (Port 5124)");
  EXPECT_EQ(window->findChild<QLabel*>("lblVersion")->text(), "2.1.0 (today)");
  // The window itself is already shown, so this reflects the icon's own state: hidden until the
  // window is told to show it.
  EXPECT_FALSE(window->managerIcon()->isVisible());
  window->SetManagerIconVisible(true);
  EXPECT_TRUE(window->managerIcon()->isVisible());
  QSignalSpy clicked(window.get(), &MainWindow::managerIconClicked);
  // Clicking the icon is passed on as a signal of the window, in the same way as the two dialog
  // buttons.
  window->managerIcon()->click();
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
