// frmMain's composing controls bound to a core over the fake host, offscreen: the buttons,
// the check boxes, the message entry and the two lists' menus.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeClientHost.h"
#include "WindowsFixture.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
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
    EXPECT_TRUE(Until([&] { return panel->fullList()->count() == 4; }));
  }

  QPushButton* Button(const char* name) { return panel->findChild<QPushButton*>(name); }
  QListWidgetItem* Item(QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    return found.size() == 1 ? found[0] : nullptr;
  }
  // The names ticked in a list as drawn, top to bottom.
  QStringList Ticked(QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
    return names;
  }
  // Waits for the lists to be drawn again.
  void Drawn() { QApplication::processEvents(); }
  void RightClick(QListWidget* list, const QString& name) {
    QListWidgetItem* item = Item(list, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(item).center());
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
  QListWidget* full = panel->fullList();
  QStringList shown;
  for (int i = 0; i < full->count(); ++i) shown << full->item(i)->text();
  EXPECT_EQ(shown, (QStringList{"Bob", "Carol", "Dave", "Van"}));

  Item(full, "Dave")->setCheckState(Qt::Checked);  // the user ticks the box
  EXPECT_TRUE(core->fullList().Find("Dave")->checked);
  Item(full, "Dave")->setCheckState(Qt::Unchecked);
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
  Item(panel->personalList(), "Bob")->setCheckState(Qt::Checked);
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
  ASSERT_TRUE(Until([&] { return panel->personalList()->count() == 2; }));
  EXPECT_EQ(Item(panel->personalList(), "Van")->foreground().color(), QColor(0, 0, 198));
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
  QListWidget* own = panel->personalList();
  QTest::mouseClick(own->viewport(), Qt::RightButton, {}, QPoint(5, own->viewport()->height() - 2));
  EXPECT_FALSE(menu->isVisible());

  RightClick(own, "Bob");
  ASSERT_TRUE(menu->isVisible());
  menu->hide();
  remove->trigger();
  ASSERT_TRUE(Until([&] { return own->count() == 0; }));
  EXPECT_EQ(panel->fullList()->count(), 4);
  EXPECT_EQ(StatusTexts().back(), "Bob has been removed from your Personal List");
  EXPECT_EQ(host.Sent("savesettings").back().fields[2].substr(0, 1), "\x86");
}

}  // namespace
}  // namespace tovalo::client::ui
