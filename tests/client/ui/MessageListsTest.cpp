// The inbox and the queued list in frmMain, offscreen: sorting, the mouse, both menus,
// Send Later, and frmTime.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "WindowsFixture.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "client/ui/MessageListModel.h"
#include "client/ui/MessageListView.h"
#include "client/ui/TimeDialog.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::ui {
namespace {

using testing::Rec;

// Collects the texts from the top row down, so comparing a column checks the order on display as
// well as the contents.
QStringList Column(const MessageListView& list, int column) {
  QStringList texts;
  for (int row = 0; row < list.rows(); ++row) texts << list.cellText(row, column);
  return texts;
}

QString Heading(const MessageListView& list, int column) {
  return list.model()->headerData(column, Qt::Horizontal).toString();
}

// A cell of the current row as drawn.
QString Current(const MessageListView& list, int column) {
  return list.cellText(list.currentRow(), column);
}

// Starts logged in, here as Alice, with Bob and Carol in the user list, so Forward and Reply have
// people to mark. Tests feed messages in as received bytes, act on the lists, and look at the
// window, at the core, or at the questions and sent records that the base fixture keeps.
class MessageListsTest : public WindowsFixture {
 protected:
  MessageListsTest() {
    Start();
    // The text is split after each \x86 because a hex escape takes every hex digit that follows.
    // "\x86255" in one piece would be a single escape that is out of range, and "\x86False" would
    // swallow the F and the a.
    LogIn(
        "\x86"
        "255\x86"
        "0\x86"
        "False\x86"
        "50\x86");
    core->OnBytes(wire::BuildUserList({"Bob", "Carol"}, {"Alice", "Bob", "Carol"}, {}));
    main().resize(900, 700);  // room for every row the tests click
  }
  MainWindow& main() { return windows->mainWindow(); }
  // Goes in through OnBytes as a "message" record, so parsing and storing are exercised too. The
  // list may follow later, which is why callers wait with Drawn.
  void Message(const char* from, const char* text, const char* when) {
    core->OnBytes(Rec("message", from, text, when));
  }
  bool Drawn(MessageListView* list, int rows) {
    return Until([&] { return list->rows() == rows; });
  }
  QPoint RowCentre(MessageListView* list, int row) { return list->rowRect(row).center(); }
  // The events go to the viewport, which is the widget that receives the mouse in a Qt item view
  // and the one whose coordinates the row centre is given in.
  void Press(MessageListView* list, int row, Qt::MouseButton button) {
    QTest::mousePress(list->viewport(), button, {}, RowCentre(list, row));
    QTest::mouseRelease(list->viewport(), button, {}, RowCentre(list, row));
  }
  // Finds an action by object name, so a test can trigger it without moving the mouse through the
  // menu. A missing name is recorded as a failure and null is returned.
  QAction* Item(QMenu* menu, const char* name) {
    QAction* action = menu->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // A status text may have been shown already or may still wait behind another one, so both places
  // are searched.
  bool StatusShown(const std::string& text) const {
    for (const auto& [shown, colour] : host.statusTexts)
      if (shown == text) return true;
    for (const StatusLine::Text& waiting : core->statusLine().waiting())
      if (waiting.text == text) return true;
    return false;
  }
};

TEST_F(MessageListsTest, LabelsColumnsAndSortingByHeading) {
  auto* inboxLabel = main().findChild<QLabel*>("LabelInbox");
  auto* queuedLabel = main().findChild<QLabel*>("LabelQueued");
  ASSERT_NE(inboxLabel, nullptr);
  ASSERT_NE(queuedLabel, nullptr);
  EXPECT_EQ(inboxLabel->text(), "Inbox");
  EXPECT_EQ(inboxLabel->toolTip(),
            "Messages that you receive are stored here. Right click on a message for further "
            "options.");
  EXPECT_EQ(queuedLabel->text(), "Queued");
  EXPECT_EQ(queuedLabel->toolTip(),
            "Messages queued for later sending are stored here. Right click on a message for "
            "further options.");
  MessageListView* inbox = main().inbox();
  EXPECT_EQ(inbox->objectName(), "ListView4");
  EXPECT_EQ(main().queued()->objectName(), "ListView3");
  EXPECT_EQ(Heading(*inbox, 1), "From");
  EXPECT_EQ(Heading(*main().queued(), 1), "To");

  // The three arrive out of date order, and Carol's is from the day before, so arrival order, date
  // order and name order all differ.
  Message("Bob", "b", "2026/12/16 09:00:02");
  Message("Carol", "c", "2026/12/15 23:00:00");
  Message("Alice", "a", "2026/12/16 08:00:00");
  ASSERT_TRUE(Drawn(inbox, 3));
  EXPECT_EQ(Column(*inbox, 1), (QStringList{"Bob", "Carol", "Alice"}));  // as they came

  QHeaderView* header = inbox->header();
  // A point 5 pixels inside the section, so the click lands on the heading and away from its left
  // border, where a drag would resize the column.
  const QPoint dateHeading(header->sectionViewportPosition(0) + 5, header->height() / 2);
  // The second click must give the same order as the first. A Qt header's usual behaviour would
  // turn it round.
  for (int click = 0; click < 2; ++click) {  // always ascending
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeading);
    EXPECT_EQ(Column(*inbox, 1), (QStringList{"Carol", "Alice", "Bob"})) << click;
  }
  // The sorting stays in force for later messages: 08:30 goes between Alice's 08:00 and Bob's
  // 09:00:02 and not to the end.
  Message("Dan", "d", "2026/12/16 08:30:00");
  ASSERT_TRUE(Drawn(inbox, 4));
  EXPECT_EQ(Column(*inbox, 1), (QStringList{"Carol", "Alice", "Dan", "Bob"}));
  EXPECT_EQ(Current(*inbox, 1), "Dan");  // the new message is selected

  const QPoint fromHeading(header->sectionViewportPosition(1) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, fromHeading);
  EXPECT_EQ(Column(*inbox, 1), (QStringList{"Alice", "Bob", "Carol", "Dan"}));
}

TEST_F(MessageListsTest, AnyButtonSelectsAndTheMenuNeedsASender) {
  MessageListView* inbox = main().inbox();
  Message("Bob", "one", "2026/12/16 09:00:00");
  // An empty sender still makes a row that can be selected, but a right press on it opens no menu.
  Message("", "no sender", "2026/12/16 09:00:01");
  Message("Carol", "two", "2026/12/16 09:00:02");
  ASSERT_TRUE(Drawn(inbox, 3));
  QMenu* menu = main().inboxMenu();

  // The middle button moves the selection just as the right one does, without a menu.
  Press(inbox, 0, Qt::MiddleButton);
  EXPECT_EQ(Current(*inbox, 2), "one");
  EXPECT_FALSE(menu->isVisible());

  Press(inbox, 1, Qt::RightButton);
  EXPECT_EQ(Current(*inbox, 2), "no sender");
  EXPECT_FALSE(menu->isVisible());  // From is empty

  Press(inbox, 2, Qt::RightButton);
  EXPECT_EQ(Current(*inbox, 2), "two");
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  QStringList captions;
  for (QAction* action : menu->actions())
    captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions, (QStringList{"D&isplay Message", "&Forward", "Forward to &all", "&Reply", "-",
                                   "&Delete Message", "Delete All &Messages"}));
  QStringList queued;
  for (QAction* action : main().queuedMenu()->actions()) queued << action->text();
  EXPECT_EQ(queued,
            (QStringList{"Edit &Time", "Edit &Message", "D&isplay Message", "&Delete Message"}));
}

TEST_F(MessageListsTest, ClickingThroughTheInboxMenu) {
  MessageListView* inbox = main().inbox();
  Message("Bob", "lunch?", "2026/12/16 09:00:00");
  Message("Alice", "note to self", "2026/12/16 09:00:01");
  Message("Carol", "bye", "2026/12/16 09:00:02");
  ASSERT_TRUE(Drawn(inbox, 3));
  QMenu* menu = main().inboxMenu();
  // Lines may already stand in the banner window, so the test counts from here.
  const std::size_t banners = windows->bannerWindow().lines().size();

  // The right press selects the row, and the menu actions below work on that selection. The menu
  // itself is hidden at once.
  Press(inbox, 0, Qt::RightButton);
  menu->hide();
  Item(menu, "mnuDisplay")->trigger();
  ASSERT_EQ(windows->bannerWindow().lines().size(), banners + 1);
  EXPECT_EQ(windows->bannerWindow().lines().back()->text(),
            "At 2026/12/16 09:00:00 from Bob; lunch?");
  Item(menu, "mnuForward")->trigger();
  EXPECT_EQ(main().compose()->entryText(), "lunch?");
  Item(menu, "mnuForwardToAll")->trigger();
  // The message came from Bob, so Forward to all marks Carol and leaves him out.
  EXPECT_TRUE(core->fullList().Find("Carol")->checked);
  EXPECT_FALSE(core->fullList().Find("Bob")->checked);
  Item(menu, "mnuReply")->trigger();
  // Reply turns the marks round: Bob, the sender, is marked and Carol's mark from the step before
  // is cleared. The forwarded text also leaves the entry.
  EXPECT_TRUE(core->fullList().Find("Bob")->checked);
  EXPECT_FALSE(core->fullList().Find("Carol")->checked);
  EXPECT_EQ(main().compose()->entryText(), "");

  Press(inbox, 1, Qt::RightButton);
  menu->hide();
  // Row 1 came from Alice, the user logged in here. The reply is refused with a status text, and
  // the marks stay as the last reply set them.
  Item(menu, "mnuReply")->trigger();
  EXPECT_TRUE(StatusShown("Reply to self is not allowed"));
  EXPECT_TRUE(core->fullList().Find("Bob")->checked);  // marks unchanged

  // Row 1 is still selected after the refused reply, so this removes "note to self".
  Item(menu, "mnuDeleteItem")->trigger();
  ASSERT_TRUE(Drawn(inbox, 2));
  EXPECT_EQ(Column(*inbox, 2), (QStringList{"lunch?", "bye"}));

  Press(inbox, 0, Qt::RightButton);
  menu->hide();
  // Sets what the next question is answered with. No must leave both messages in place before Yes
  // empties the inbox.
  answer = kAnswerNo;
  Item(menu, "mnuDeleteAll")->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Are you sure you want to delete all the items in your inbox?");
  EXPECT_EQ(asked[0].caption, "Delete all?");
  EXPECT_TRUE(asked[0].yesNo);
  EXPECT_FALSE(asked[0].icon);
  EXPECT_EQ(core->inbox().size(), 2u);
  answer = kAnswerYes;
  Item(menu, "mnuDeleteAll")->trigger();
  ASSERT_TRUE(Drawn(inbox, 0));
  EXPECT_TRUE(core->inbox().empty());

  Item(menu, "mnuDisplay")->trigger();  // nothing selected: nothing happens
  EXPECT_EQ(windows->bannerWindow().lines().size(), banners + 1);
}

TEST_F(MessageListsTest, DoubleClickShowsTheWholeMessage) {
  MessageListView* inbox = main().inbox();
  Message("Bob", "<b>a long text</b>", "2026/12/16 09:00:00");
  ASSERT_TRUE(Drawn(inbox, 1));
  QTest::mouseDClick(inbox->viewport(), Qt::LeftButton, {}, RowCentre(inbox, 0));
  ASSERT_EQ(asked.size(), 1u);
  // The box gets the message with a line break in front and its tags untouched. Sender and time go
  // into the caption.
  EXPECT_EQ(asked[0].text, "\n<b>a long text</b>");
  EXPECT_EQ(asked[0].caption, "At 2026/12/16 09:00:00 from Bob");
  EXPECT_FALSE(asked[0].yesNo);
  EXPECT_FALSE(asked[0].icon);
  EXPECT_TRUE(asked[0].scrolling);
}

TEST_F(MessageListsTest, SendLaterThenClickingThroughTheQueuedMenu) {
  MessageListView* queued = main().queued();
  main().compose()->SetEntryText("water the plants");
  // Set before the click, because Send Later asks for the time during the click and takes this
  // answer.
  timeAnswer = TimeAnswer{TimeButton::SendToMe, {2030, 1, 2, 3, 4, 5}};
  main().compose()->findChild<QPushButton*>("Command3")->click();
  ASSERT_EQ(timeRequests.size(), 1u);
  ASSERT_TRUE(Drawn(queued, 1));
  EXPECT_EQ(Column(*queued, 0), QStringList{"2030/01/02 03:04:05"});
  // Nobody was marked, yet "Send to me" fills in the logged-in user as the recipient.
  EXPECT_EQ(Column(*queued, 1), QStringList{"Alice"});
  EXPECT_EQ(queued->currentRow(), 0);
  EXPECT_EQ(main().compose()->entryText(), "");
  // The queued text leaves the entry but becomes the first item of its list, from where it can be
  // picked again.
  EXPECT_EQ(main().compose()->messageEntry()->itemText(0), "water the plants");

  QMenu* menu = main().queuedMenu();
  Press(queued, 0, Qt::RightButton);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  timeAnswer = TimeAnswer{TimeButton::Ok, {2031, 5, 6, 7, 8, 9}};
  Item(menu, "mnuTime")->trigger();
  ASSERT_EQ(timeRequests.size(), 2u);
  EXPECT_TRUE(timeRequests[1].editingTime);
  // Edit Time drops the seconds: 07:08:09 becomes 07:08, while the entry made by Send Later above
  // kept its :05.
  ASSERT_TRUE(Until([&] { return Column(*queued, 0) == QStringList{"2031/05/06 07:08"}; }));

  Item(menu, "mnuEditMessage")->trigger();  // cancelled
  ASSERT_EQ(inputs.size(), 1u);
  // The record joins title, prompt and starting text with bars, so the last part shows that the
  // box opened with the current message.
  EXPECT_EQ(inputs[0],
            "Tovalo2|Enter new message or press Cancel to leave the message unchanged|"
            "water the plants");
  typed = "feed the cat";
  Item(menu, "mnuEditMessage")->trigger();
  ASSERT_TRUE(Until([&] { return Column(*queued, 2) == QStringList{"feed the cat"}; }));

  const std::size_t banners = windows->bannerWindow().lines().size();
  Item(menu, "mnuDisplay2")->trigger();
  ASSERT_EQ(windows->bannerWindow().lines().size(), banners + 1);
  EXPECT_EQ(windows->bannerWindow().lines().back()->text(),
            "Scheduled to be sent at 2031/05/06 07:08 to Alice; feed the cat");

  const std::size_t saves = host.Sent("savemessages").size();
  Item(menu, "mnuDeleteMessage")->trigger();
  ASSERT_TRUE(Drawn(queued, 0));
  // Deleting a queued message sends one savemessages record, so the stored copy follows the list.
  EXPECT_EQ(host.Sent("savemessages").size(), saves + 1);
}

// Edit Message with a text Windows-1252 cannot carry: refused with the box naming the
// character, the input box comes back with the typed text, and the corrected text is taken.
TEST_F(MessageListsTest, EditMessageRefusesWhatWindows1252CannotCarry) {
  core->AddQueued(MessageEntry{"2030/01/02 03:04:05", "Bob", "old text", ""});
  MessageListView* queued = main().queued();
  ASSERT_TRUE(Drawn(queued, 1));
  Press(queued, 0, Qt::RightButton);
  main().queuedMenu()->hide();
  const QString refused = QString::fromUtf8("new \u2713 text");
  // The input box gives these answers one after the other: the first is refused, the second taken.
  typedInTurn = {refused, "new text"};
  Item(main().queuedMenu(), "mnuEditMessage")->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, QString::fromUtf8("Tovalo2 cannot carry \"\u2713\". Please type the "
                                             "text again without it."));
  // Two boxes and one refusal: the edit goes round again after the message instead of being
  // dropped.
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_TRUE(inputs[1].endsWith("|" + refused));  // the typed text back in the box
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].text, "new text");
}

// 10,000 inbox entries held: an incoming message inserts one row (and the oldest entry
// leaves, the inbox's bound), nothing is drawn again whole, a long text is cut for its
// row, and the queued list keeps its place and selection.
using BigMessageListsTest = WindowsFixture;

// Uses the base fixture directly, because the 12,000 stored entries have to come with the login
// itself.
TEST_F(BigMessageListsTest, TenThousandEntriesTakeOneRowPerMessage) {
  Start();
  std::string blob;
  // An entry is a row of fields that each end in \x8f, closed by \x90. The fifth field, QUEUED or
  // SAVED, decides which of the two lists it goes to.
  for (int i = 0; i < 2000; ++i)
    blob +=
        "2030/01/01 10:00:00\x8f"
        "Bob\x8fq" +
        std::to_string(i) + "\x8fmessage\x8fQUEUED\x8f\x90";
  for (int i = 0; i < 10000; ++i)
    blob +=
        "2026/12/17 10:00:00\x8f"
        "Carol\x8fm" +
        std::to_string(i) + "\x8f\x8fSAVED\x8f\x90";
  host.state = SocketState::Connected;
  core->OnConnected();
  // Both records arrive in one call, so the login must take them apart itself.
  core->OnBytes(testing::Rec("identify") + testing::Rec("accepted",
                                                        "\x86"
                                                        "255\x86"
                                                        "0\x86"
                                                        "False\x86"
                                                        "50\x86\xa4" +
                                                            blob + "\xa4True",
                                                        "Alice"));
  MainWindow& main = windows->mainWindow();
  main.resize(900, 700);
  main.show();
  MessageListView* inbox = main.inbox();
  MessageListView* queued = main.queued();
  ASSERT_EQ(inbox->rows(), 10000);
  ASSERT_EQ(queued->rows(), 2000);

  queued->SelectEntry(1000);
  const int scroll = queued->verticalScrollBar()->value();
  // The list must really be scrolled, or the later check that its position is unchanged would
  // compare 0 with 0.
  ASSERT_GT(scroll, 0);
  // Connected after the login, so filling the lists is not counted and the numbers below belong to
  // the new message alone.
  QSignalSpy inserted(inbox->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(inbox->model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy resets(inbox->model(), &QAbstractItemModel::modelReset);
  QSignalSpy queuedResets(queued->model(), &QAbstractItemModel::modelReset);

  // One mebibyte in a single message, far more than a row can show.
  const std::string big(1024u * 1024u, 'x');
  core->OnBytes(testing::Rec("message", "Bob", big, "2026/12/18 10:00:00"));
  QApplication::processEvents();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(removed.count(), 1);  // the oldest went
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(inbox->rows(), 10000);
  // m0 was the oldest and made room, so m1 is now at the top and the count stays at 10,000.
  EXPECT_EQ(inbox->cellText(0, 2), "m1");
  EXPECT_EQ(Current(*inbox, 1), "Bob");  // the new message is selected
  const QString shown = Current(*inbox, 2);
  // The extra character is the ellipsis put after the cut.
  EXPECT_EQ(shown.size(), kMaxShownMessageChars + 1);  // cut, with an ellipsis
  EXPECT_TRUE(shown.startsWith("xxxx"));
  EXPECT_EQ(queued->verticalScrollBar()->value(), scroll);
  ASSERT_TRUE(queued->selectedEntry());
  EXPECT_EQ(queued->selectedEntry()->entry.text, "q1000");

  // Another queued entry goes: the selected one stays selected, nothing redrawn whole.
  core->DeleteQueuedMessage(EntryRef{10, core->queued()[10]});
  EXPECT_EQ(queued->rows(), 1999);
  ASSERT_TRUE(queued->selectedEntry());
  EXPECT_EQ(queued->selectedEntry()->entry.text, "q1000");
  EXPECT_EQ(queuedResets.count(), 0);

  // Sorted by From with 10,000 held, a new message takes its place in the order.
  inbox->SortBy(1);
  // One Bob among thousands of Carols comes first. Abe then sorts before him and must appear at
  // row 0 although he arrived last.
  EXPECT_EQ(inbox->cellText(0, 1), "Bob");
  core->OnBytes(testing::Rec("message", "Abe", "first by name", "2026/12/18 10:00:01"));
  EXPECT_EQ(inbox->cellText(0, 1), "Abe");
  EXPECT_EQ(Current(*inbox, 2), "first by name");
  EXPECT_EQ(inbox->rows(), 10000);
  // Still none since the login: the sort and both arrivals were done without resetting the model.
  EXPECT_EQ(resets.count(), 0);
}

// ---- frmTime --------------------------------------------------------------------------------

TEST(TimeDialogTest, OpensWithTheTimeAndEnablesOnlyAcceptedText) {
  TimeDialog dialog(TimeRequest{{2026, 12, 16, 9, 5, 3}, false});
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Delayed message");
  // Hours and minutes are shown with two digits and the 3 seconds are left out.
  EXPECT_EQ(dialog.timeBox()->text(), "09:05");
  EXPECT_EQ(dialog.dateBox()->text(), "2026/12/16");
  EXPECT_NE(dialog.findChild<QLabel*>("lblTimeHint"), nullptr);
  EXPECT_EQ(dialog.findChild<QLabel*>("lblTimeHint")->text(), "(Hh:Mm)");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblDateHint")->text(), "(yyyy/mm/dd)");
  EXPECT_TRUE(dialog.okButton()->isDefault());
  EXPECT_EQ(dialog.sendToMeButton()->text(), "Send to me");
  EXPECT_TRUE(dialog.okButton()->isEnabled());

  QFocusEvent focusIn(QEvent::FocusIn);
  // The focus event is sent by hand, so the test does not depend on the window being active. The
  // selection may come a moment later, so it is waited for.
  QApplication::sendEvent(dialog.timeBox(), &focusIn);
  ASSERT_TRUE(Until([&] { return dialog.timeBox()->selectedText() == "09:05"; }));

  dialog.timeBox()->clear();
  // "9:" is the beginning of a time but not yet one, so both sending buttons go off.
  QTest::keyClicks(dialog.timeBox(), "9:");
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  EXPECT_FALSE(dialog.sendToMeButton()->isEnabled());
  QFocusEvent focusOut(QEvent::FocusOut);
  QApplication::sendEvent(dialog.timeBox(), &focusOut);
  // The colour is checked after the box has lost the focus, while the buttons follow every key.
  EXPECT_EQ(dialog.timeBox()->palette().color(QPalette::Base), QColor(255, 192, 192));
  dialog.okButton()->click();  // disabled: stays open
  EXPECT_TRUE(dialog.isVisible());

  // Completes the text to "9:30". An hour of one digit is accepted.
  QTest::keyClicks(dialog.timeBox(), "30");
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  QApplication::sendEvent(dialog.timeBox(), &focusOut);
  EXPECT_NE(dialog.timeBox()->palette().color(QPalette::Base), QColor(255, 192, 192));

  dialog.dateBox()->clear();
  // Has the right shape, but February 2027 has 28 days, so it is refused as a date.
  QTest::keyClicks(dialog.dateBox(), "2027/02/30");
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  QApplication::sendEvent(dialog.dateBox(), &focusOut);
  EXPECT_EQ(dialog.dateBox()->palette().color(QPalette::Base), QColor(255, 192, 192));
  // Takes off the "30", and the next line makes it 2027/02/28.
  QTest::keyClick(dialog.dateBox(), Qt::Key_Backspace);
  QTest::keyClick(dialog.dateBox(), Qt::Key_Backspace);
  QTest::keyClicks(dialog.dateBox(), "28");
  ASSERT_TRUE(dialog.sendToMeButton()->isEnabled());
  dialog.sendToMeButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.answer().button, TimeButton::SendToMe);
  // The seconds are 0, not the 3 from the request, because the answer is built from the text in
  // the two boxes.
  EXPECT_EQ(dialog.answer().when, (wire::LocalDateTime{2027, 2, 28, 9, 30, 0}));
}

TEST(TimeDialogTest, CloseBoxAndEscapeCancel) {
  for (bool escape : {false, true}) {
    TimeDialog dialog(TimeRequest{{2026, 12, 16, 9, 5, 3}, false});
    dialog.show();
    if (escape)
      QTest::keyClick(dialog.timeBox(), Qt::Key_Escape);
    else
      dialog.close();
    EXPECT_FALSE(dialog.isVisible()) << escape;
    // Both ways out must give Cancel, which is how a caller tells them from an accepted time.
    EXPECT_EQ(dialog.answer().button, TimeButton::Cancel) << escape;
  }
}

TEST(TimeDialogTest, RealDialogIsModalAndAnswersOk) {
  // The call below blocks until the dialog closes, so the key press is queued first and runs
  // inside the dialog's event loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TimeDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->timeBox(), Qt::Key_Return);  // OK is the default button
  });
  const TimeAnswer answer = RealTimeDialog(nullptr)(TimeRequest{{2026, 12, 16, 9, 5, 3}, true});
  EXPECT_EQ(answer.button, TimeButton::Ok);
  // The request carried 3 seconds. Accepting it unchanged still sets them to 0.
  EXPECT_EQ(answer.when, (wire::LocalDateTime{2026, 12, 16, 9, 5, 0}));
}

}  // namespace
}  // namespace tovalo::client::ui
