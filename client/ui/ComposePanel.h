#pragma once
// The upper left of frmMain: the choice between the full list and the personal list, the
// two lists with their check boxes, "All" and "None", the message entry with the history of
// the texts sent in this run, "Send" and "Send Later". Renders and forwards; the core
// decides.
#include <QWidget>

class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tovalo::client {
class RecipientList;
}

namespace tovalo::client::ui {

class PeopleListModel;

class ComposePanel : public QWidget {
  Q_OBJECT
 public:
  // full, personal: the core's lists, shown through models that read them.
  ComposePanel(const RecipientList& full, const RecipientList& personal, QWidget* parent = nullptr);

  QListView* fullList() const { return full_; }          // ListView2
  QListView* personalList() const { return personal_; }  // ListView5
  PeopleListModel* fullModel() const { return fullModel_; }
  PeopleListModel* personalModel() const { return personalModel_; }
  // The core's people changed: both lists follow in place.
  void RefreshPeople();
  QComboBox* messageEntry() const { return combo1_; }  // Combo1

  // Which of the two lists is in front (the current list).
  bool personalCurrent() const;
  void ShowFullList();
  void ShowPersonalList();

  QString entryText() const;
  void SetEntryText(const QString& text);
  // Selects the entry's whole text and gives it the focus.
  void SelectAllText();
  // The drop-down part: every text sent in this run, in order, duplicates kept.
  void AppendHistory(const QString& text);
  // A completed text: the caret back at from, everything after it selected.
  void ShowCompletion(const QString& text, int from);

  // The pop-up menus of the two lists (mnuFullList, mnuPersonalList).
  QMenu* fullListMenu() const { return mnuFullList_; }
  QMenu* personalListMenu() const { return mnuPersonalList_; }
  // The name of the list's selected person; empty when none is selected.
  QString selectedName(bool personal) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void sendClicked();       // Command1, or Enter in the entry
  void sendLaterClicked();  // Command3
  void allClicked();        // Command4
  void noneClicked();       // Command5
  // The user ticked or cleared a person's box in one of the lists.
  void checkChanged(bool personal, const QString& name, bool checked);
  // The other list came to the front.
  void currentListChanged(bool personal);
  // The user changed the entry's text (typing, deleting, pasting); caret where it stands.
  void entryEdited(const QString& text, int caret);
  // Delete or Backspace pressed in the entry, before the key takes effect.
  void entryDeletePressed();
  // The right button went down over a list: its person under the pointer (empty: none) is
  // now the selected one.
  void listMenuRequested(bool personal, const QString& name, const QPoint& globalPos);
  void addPersonalClicked();     // mnuAddPersonal
  void removePersonalClicked();  // mnuRemovePersonal

 private:
  QRadioButton* option1_;  // full list
  QRadioButton* option2_;  // personal list
  QLabel* label10_;        // "Full list"
  QLabel* label11_;        // "Personal"
  QLabel* label3_;         // "To"
  QLabel* label2_;         // "Message"
  QListView* full_;
  QListView* personal_;
  PeopleListModel* fullModel_;
  PeopleListModel* personalModel_;
  QPushButton* command4_;  // All
  QPushButton* command5_;  // None
  QComboBox* combo1_;
  QPushButton* command1_;  // Send
  QPushButton* command3_;  // Send Later
  QMenu* mnuFullList_;
  QMenu* mnuPersonalList_;
};

}  // namespace tovalo::client::ui
