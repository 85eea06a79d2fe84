// frmMain's composing controls bound to a core over the fake host, offscreen: the buttons,
// the check boxes, the message entry and the two lists' menus.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "WindowsFixture.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/PeopleListModel.h"
#include "PeopleRows.h"
#include "client/ui/MainWindow.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::ui {
namespace {

class ComposeUiTest : public WindowsFixture {
 protected:
  ComposeUiTest() {
    Start();
    // Personal list: Bob. Full list: Bob (connected), Carol, Dave, Van (a phone).
    LogIn();
    core->OnBytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob", "Carol", "Dave"}, {"Van"}));
    panel = windows->mainWindow().compose();
    entry = panel->messageEntry()->lineEdit();
    EXPECT_TRUE(Until([&] { return Rows(panel->fullList()) == 4; }));
  }

  QPushButton* Button(const char* name) { return panel->findChild<QPushButton*>(name); }
  // The names ticked in a list as drawn, top to bottom.
  QStringList Ticked(QListView* list) {
    QStringList names;
    for (const QString& name : Names(list))
      if (TickedIn(list, name)) names << name;
    return names;
  }
  // Waits for the lists to be drawn again.
  void Drawn() { QApplication::processEvents(); }
  void RightClick(QListView* list, const QString& name) {
    const QModelIndex row = RowNamed(list, name);
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(row).center());
  }
  std::vector<std::string> StatusTexts() {
    while (core->statusLine().busy()) core->OnStatusLineFree();
    std::vector<std::string> texts;
    for (const auto& [text, colour] : host.statusTexts) texts.push_back(text);
    return texts;
  }

  ComposePanel* panel = nullptr;
  QLineEdit* entry = nullptr;
};

TEST_F(ComposeUiTest, ListsAreDrawnByNameAndTicksReachTheCore) {
  QListView* full = panel->fullList();
  EXPECT_EQ(Names(full), (QStringList{"Bob", "Carol", "Dave", "Van"}));

  Tick(full, "Dave", true);  // the user ticks the box
  EXPECT_TRUE(core->fullList().Find("Dave")->checked);
  EXPECT_TRUE(TickedIn(full, "Dave"));
  Tick(full, "Dave", false);
  EXPECT_FALSE(core->fullList().Find("Dave")->checked);
  EXPECT_FALSE(core->personalList().Find("Bob")->checked);  // the lists are independent
}

TEST_F(ComposeUiTest, AllAndNoneButtonsMarkTheLists) {
  QTest::mouseClick(panel->findChild<QLabel*>("Label10"), Qt::LeftButton);  // "Full list"
  ASSERT_FALSE(panel->personalCurrent());
  QTest::mouseClick(Button("Command4"), Qt::LeftButton);
  Drawn();
  EXPECT_EQ(Ticked(panel->fullList()), QStringList{"Bob"});
  QTest::mouseClick(Button("Command4"), Qt::LeftButton);
  Drawn();
  EXPECT_EQ(Ticked(panel->fullList()), (QStringList{"Bob", "Carol", "Dave"}));
  QTest::mouseClick(Button("Command5"), Qt::LeftButton);
  Drawn();
  EXPECT_TRUE(Ticked(panel->fullList()).isEmpty());
  EXPECT_TRUE(Ticked(panel->personalList()).isEmpty());
}

TEST_F(ComposeUiTest, SendButtonAndEnterSendTheEntrysText) {
  Tick(panel->personalList(), "Bob", true);
  QTest::keyClicks(panel->messageEntry(), "first");
  QTest::mouseClick(Button("Command1"), Qt::LeftButton);
  QTest::keyClicks(panel->messageEntry(), "second");
  QTest::keyClick(panel->messageEntry(), Qt::Key_Return);
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields[2], "first");
  EXPECT_EQ(sent[0].fields[3], "Bob\x83");
  EXPECT_EQ(sent[1].fields[2], "second");
  EXPECT_TRUE(entry->text().isEmpty());
  ASSERT_EQ(panel->messageEntry()->count(), 2);  // the drop-down history
  EXPECT_EQ(panel->messageEntry()->itemText(1), "second");

  QTest::keyClick(panel->messageEntry(), Qt::Key_Return);  // nothing typed
  EXPECT_EQ(host.Sent("message").size(), 2u);
  EXPECT_EQ(StatusTexts().back(), "No message entered");
}

TEST_F(ComposeUiTest, TypingCompletesFromTheHistoryAndBackspaceDoesNotBringItBack) {
  core->AppendHistory("Lunch at noon?");
  EXPECT_TRUE(entry->text().isEmpty());  // the history does not fill the entry
  QTest::keyClicks(panel->messageEntry(), "lu");
  EXPECT_EQ(entry->text(), "Lunch at noon?");
  EXPECT_EQ(entry->selectedText(), "nch at noon?");
  EXPECT_EQ(entry->selectionStart(), 2);

  QTest::keyClick(panel->messageEntry(), Qt::Key_Backspace);  // takes the suggestion away
  EXPECT_EQ(entry->text(), "Lu");                // the letters as the history writes them
  QTest::keyClicks(panel->messageEntry(), "n");  // typing on completes again
  EXPECT_EQ(entry->text(), "Lunch at noon?");
  QTest::keyClicks(panel->messageEntry(), "X");  // overwrites the selected rest
  EXPECT_EQ(entry->text(), "LunX");
}

TEST_F(ComposeUiTest, GainingTheFocusSelectsTheWholeText) {
  windows->mainWindow().show();
  windows->mainWindow().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&windows->mainWindow()));
  entry->setText("some text");
  entry->deselect();
  Button("Command1")->setFocus();
  QTest::mouseClick(panel->findChild<QLabel*>("Label2"), Qt::LeftButton);  // "Message"
  EXPECT_TRUE(Until([&] { return entry->selectedText() == "some text"; }));
}

TEST_F(ComposeUiTest, FullListMenuAddsOnlyPeopleNotInThePersonalList) {
  QTest::mouseClick(panel->findChild<QLabel*>("Label10"), Qt::LeftButton);
  QMenu* menu = panel->fullListMenu();
  QAction* add = menu->findChild<QAction*>("mnuAddPersonal");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(menu->objectName(), "mnuFullList");
  EXPECT_EQ(add->text(), "&Add person to Personal List");

  RightClick(panel->fullList(), "Bob");  // already in the personal list
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(panel->selectedName(false), "Bob");

  RightClick(panel->fullList(), "Van");
  EXPECT_EQ(panel->selectedName(false), "Van");
  ASSERT_TRUE(menu->isVisible());
  menu->hide();
  add->trigger();
  ASSERT_TRUE(Until([&] { return Rows(panel->personalList()) == 2; }));
  EXPECT_EQ(ColourOf(panel->personalList(), "Van"), QColor(0, 0, 198));
  EXPECT_EQ(StatusTexts().back(), "Van has been added to your Personal List");
  ASSERT_EQ(host.Sent("savesettings").size(), 1u);
  EXPECT_EQ(host.Sent("savesettings")[0].fields[2].substr(0, 8), "Bob\x83Van\x83");
}

TEST_F(ComposeUiTest, PersonalListMenuRemovesThePersonUnderThePointer) {
  QTest::mouseClick(panel->findChild<QLabel*>("Label11"), Qt::LeftButton);  // "Personal"
  ASSERT_TRUE(panel->personalCurrent());
  QMenu* menu = panel->personalListMenu();
  QAction* remove = menu->findChild<QAction*>("mnuRemovePersonal");
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(menu->objectName(), "mnuPersonalList");
  EXPECT_EQ(remove->text(), "&Remove person from Personal List");

  // Below the last entry: nobody, no menu.
  QListView* own = panel->personalList();
  QTest::mouseClick(own->viewport(), Qt::RightButton, {}, QPoint(5, own->viewport()->height() - 2));
  EXPECT_FALSE(menu->isVisible());

  RightClick(own, "Bob");
  ASSERT_TRUE(menu->isVisible());
  menu->hide();
  remove->trigger();
  ASSERT_TRUE(Until([&] { return Rows(own) == 0; }));
  EXPECT_EQ(Rows(panel->fullList()), 4);
  EXPECT_EQ(StatusTexts().back(), "Bob has been removed from your Personal List");
  EXPECT_EQ(host.Sent("savesettings").back().fields[2].substr(0, 1), "\x86");
}

// What Windows-1252 cannot carry would go out as "?": Send and Send Later refuse it with a
// box naming the characters, send and queue nothing, and leave the text in the entry.
TEST_F(ComposeUiTest, TextWindows1252CannotCarryIsRefusedAndKept) {
  Tick(panel->personalList(), "Bob", true);
  const QString typedText = QString::fromUtf8("tick \u2713 and \u4e2d");
  panel->SetEntryText(typedText);
  Button("Command1")->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, QString::fromUtf8("Tovalo2 cannot carry \"\u2713\", \"\u4e2d\". Please "
                                             "type the text again without them."));
  EXPECT_EQ(asked[0].caption, "Tovalo2");
  EXPECT_FALSE(asked[0].yesNo);
  EXPECT_TRUE(host.Sent("message").empty());
  EXPECT_EQ(panel->entryText(), typedText);

  Button("Command3")->click();  // Send Later
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, asked[0].text);
  EXPECT_TRUE(timeRequests.empty());
  EXPECT_TRUE(core->queued().empty());
  EXPECT_EQ(panel->entryText(), typedText);

  // What the code page holds goes as typed.
  panel->SetEntryText(QString::fromUtf8("caf\u00e9 at 5"));
  Button("Command1")->click();
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_EQ(host.Sent("message").size(), 1u);
  EXPECT_EQ(host.Sent("message")[0].fields[2], "caf\xe9 at 5");
}

// A directory of 5,000 people: a broadcast that changes everyone's colour leaves the full
// list where the user had it (scroll position, current row, selection, ticks), and a
// person who joins or leaves the personal list gets or loses one row where it belongs.
using BigPeopleListsTest = WindowsFixture;

TEST_F(BigPeopleListsTest, ABroadcastOf5000PeopleKeepsTheListsInPlace) {
  Start();
  LogIn();  // personal list: Bob
  std::vector<std::string> users, connected;
  for (int i = 0; i < 5000; ++i) {
    users.push_back("User" + std::to_string(10000 + i));
    if (i % 2 == 0) connected.push_back(users.back());
  }
  users.push_back("Bob");
  core->OnBytes(wire::BuildUserList(connected, users, {}));
  MainWindow& main = windows->mainWindow();
  main.resize(900, 700);
  main.show();
  ComposePanel* panel = main.compose();
  panel->ShowFullList();
  QListView* full = panel->fullList();
  ASSERT_TRUE(Until([&] { return Rows(full) == 5001; }));

  // The user scrolls to the middle, selects a person and ticks two.
  const int chosen = RowNamed(full, "User12500").row();
  full->scrollTo(RowNamed(full, "User12500"), QAbstractItemView::PositionAtTop);
  full->setCurrentIndex(RowNamed(full, "User12500"));
  Tick(full, "User12500", true);
  Tick(full, "User12501", true);
  const int scroll = full->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  ASSERT_EQ(ColourOf(full, "User12500"), QColor(0, 0, 0));
  QSignalSpy resets(full->model(), &QAbstractItemModel::modelReset);
  QSignalSpy removed(full->model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(full->model(), &QAbstractItemModel::rowsInserted);

  // Everyone who was connected left, everyone else came.
  std::vector<std::string> nowConnected;
  for (int i = 1; i < 5000; i += 2) nowConnected.push_back(users[static_cast<std::size_t>(i)]);
  core->OnBytes(wire::BuildUserList(nowConnected, users, {}));
  ASSERT_TRUE(Until([&] { return ColourOf(full, "User12500") == QColor(198, 198, 198); }));
  EXPECT_EQ(ColourOf(full, "User12501"), QColor(0, 0, 0));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(full->verticalScrollBar()->value(), scroll);
  EXPECT_EQ(full->currentIndex().row(), chosen);
  EXPECT_TRUE(full->selectionModel()->isRowSelected(chosen, {}));
  EXPECT_EQ(panel->selectedName(false), "User12500");  // a menu opened before acts on them
  EXPECT_TRUE(TickedIn(full, "User12500"));
  EXPECT_TRUE(TickedIn(full, "User12501"));
  EXPECT_TRUE(core->fullList().Find("User12501")->checked);

  // The menu's Add: one row appears in the personal list, after Bob; Remove takes it away.
  panel->ShowPersonalList();
  QListView* own = panel->personalList();
  own->setCurrentIndex(RowNamed(own, "Bob"));
  QSignalSpy ownInserted(own->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy ownRemoved(own->model(), &QAbstractItemModel::rowsRemoved);
  core->AddPersonal("User12500");
  ASSERT_TRUE(Until([&] { return Rows(own) == 2; }));
  ASSERT_EQ(ownInserted.count(), 1);
  EXPECT_EQ(ownInserted[0][1].toInt(), 1);
  EXPECT_EQ(own->currentIndex().data().toString(), "Bob");
  EXPECT_EQ(ColourOf(own, "User12500"), QColor(198, 198, 198));
  core->RemovePersonal("User12500");
  ASSERT_TRUE(Until([&] { return Rows(own) == 1; }));
  EXPECT_EQ(ownRemoved.count(), 1);
  EXPECT_EQ(own->currentIndex().data().toString(), "Bob");
  EXPECT_EQ(full->verticalScrollBar()->value(), scroll);
}

}  // namespace
}  // namespace tovalo::client::ui
