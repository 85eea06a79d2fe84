/*
 * Builds the compose area and translates between widgets and signals. Two list views read the
 * core's recipient lists through their models, and a pair of radio buttons decides which one is
 * visible. What the user does leaves as signals that name the list concerned, while the public
 * methods change what is shown. The event filter adds what the widgets do not offer themselves:
 * labels that react to clicks, a notice ahead of deleting keys, and a right click that selects a
 * person before the menu is requested.
 */
#include "client/ui/ComposePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/ui/Look.h"
#include "client/ui/PeopleListModel.h"

namespace tovalo::client::ui {
namespace {

// Made without a parent, like the other widgets here; the panel's layout takes ownership once they
// are added to it.
QListView* PeopleList(const QString& name, PeopleListModel* model) {
  auto* list = new QListView;
  list->setObjectName(name);
  // Drawn in the order the model keeps (by name), never re-sorted by the view.
  list->setModel(model);
  // Names cannot be edited in place; the check boxes still work, as they need no editor.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // selectedName takes the first selected row and relies on there being at most one.
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);  // thousands of people draw quickly
  list->setFont(ArialFont(8.25));
  return list;
}

QPushButton* Button(const QString& name, const QString& caption, const QString& tip) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  button->setToolTip(tip);
  return button;
}

QLabel* Label(const QString& name, const QString& caption) {
  auto* label = new QLabel(caption);
  label->setObjectName(name);
  return label;
}

}  // namespace

ComposePanel::ComposePanel(const RecipientList& full, const RecipientList& personal,
                           QWidget* parent)
    : QWidget(parent) {
  setObjectName("ComposePanel");
  option1_ = new QRadioButton;
  option1_->setObjectName("Option1");
  option1_->setToolTip("Switch to the full list of Tovalo2 users");
  // Checked before toggled is connected, so building the panel emits no currentListChanged.
  option1_->setChecked(true);
  option2_ = new QRadioButton;
  option2_->setObjectName("Option2");
  option2_->setToolTip("Switch to your Personal list");
  label10_ = Label("Label10", "Full list");
  label10_->setToolTip(option1_->toolTip());
  label11_ = Label("Label11", "Personal");
  label11_->setToolTip(option2_->toolTip());
  label3_ = Label("Label3", "To");
  label2_ = Label("Label2", "Message");

  fullModel_ = new PeopleListModel(full, this);
  personalModel_ = new PeopleListModel(personal, this);
  full_ = PeopleList("ListView2", fullModel_);
  personal_ = PeopleList("ListView5", personalModel_);
  // Matches option1_ being checked at the start; an explicit hide also keeps the list hidden when
  // the panel itself is shown.
  personal_->hide();
  // The two buttons exclude each other, so checking option2_ clears option1_. Watching one of them
  // covers both directions and gives one signal per change.
  connect(option1_, &QRadioButton::toggled, this, [this](bool on) {
    full_->setVisible(on);
    personal_->setVisible(!on);
    emit currentListChanged(!on);
  });

  command4_ =
      Button("Command4", "All", "Toggle between all connected users, and all the listed users");
  command5_ = Button("Command5", "None", QString());
  combo1_ = new QComboBox;
  combo1_->setObjectName("Combo1");
  // Must come before lineEdit() is used below: a combo box that is not editable has none.
  combo1_->setEditable(true);
  combo1_->setInsertPolicy(QComboBox::NoInsert);  // the history grows only by sending
  combo1_->setCompleter(nullptr);                 // completion is the window's own
  command1_ = Button("Command1", "Send", "Send the current message to the selected people");
  QFont bold = command1_->font();
  bold.setBold(true);
  command1_->setFont(bold);
  command3_ = Button("Command3", "Send Later",
                     "Send the message at a later time or date to the selected recipients");

  connect(command1_, &QPushButton::clicked, this, &ComposePanel::sendClicked);
  QLineEdit* edit = combo1_->lineEdit();
  connect(edit, &QLineEdit::returnPressed, this, &ComposePanel::sendClicked);
  // textEdited reports only the user's edits, not text set by code. Using textChanged instead
  // would feed a shown completion back in as typing.
  connect(edit, &QLineEdit::textEdited, this,
          [this, edit](const QString& text) { emit entryEdited(text, edit->cursorPosition()); });
  // The combo box holds the focus for its line edit and hands it the keys directly.
  combo1_->installEventFilter(this);
  edit->installEventFilter(this);
  // A label has no click signal; eventFilter acts on the press instead.
  for (QLabel* label : {label10_, label11_, label3_, label2_}) label->installEventFilter(this);

  // A tick or a cleared box goes to the core; the core's own changes only redraw.
  for (PeopleListModel* model : {fullModel_, personalModel_}) {
    // Copied into the handler, so one signal can serve both models and still tell which list was
    // ticked.
    const bool personal = model == personalModel_;
    connect(model, &PeopleListModel::checkChanged, this,
            [this, personal](const QString& name, bool checked) {
              emit checkChanged(personal, name, checked);
            });
  }
  // An item view receives its mouse events on the viewport, so a filter on the view itself would
  // miss the presses.
  for (QListView* list : {full_, personal_}) list->viewport()->installEventFilter(this);
  mnuFullList_ = new QMenu(this);
  mnuFullList_->setObjectName("mnuFullList");
  QAction* add = mnuFullList_->addAction("&Add person to Personal List");
  add->setObjectName("mnuAddPersonal");
  connect(add, &QAction::triggered, this, &ComposePanel::addPersonalClicked);
  mnuPersonalList_ = new QMenu(this);
  mnuPersonalList_->setObjectName("mnuPersonalList");
  QAction* remove = mnuPersonalList_->addAction("&Remove person from Personal List");
  remove->setObjectName("mnuRemovePersonal");
  connect(remove, &QAction::triggered, this, &ComposePanel::removePersonalClicked);

  connect(command3_, &QPushButton::clicked, this, &ComposePanel::sendLaterClicked);
  connect(command4_, &QPushButton::clicked, this, &ComposePanel::allClicked);
  connect(command5_, &QPushButton::clicked, this, &ComposePanel::noneClicked);

  auto* choices = new QHBoxLayout;
  choices->addWidget(option1_);
  choices->addWidget(label10_);
  choices->addSpacing(12);
  choices->addWidget(option2_);
  choices->addWidget(label11_);
  choices->addStretch();
  auto* to = new QHBoxLayout;
  to->addWidget(label3_);
  to->addStretch();
  to->addWidget(command4_);
  to->addWidget(command5_);
  auto* send = new QHBoxLayout;
  send->addStretch();
  send->addWidget(command1_);
  send->addWidget(command3_);
  // Given the panel as parent, this becomes its layout, and the widgets in the nested rows become
  // the panel's children.
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->addLayout(choices);
  all->addLayout(to);
  // Both lists have stretch 1, but a hidden widget takes no room, so the visible one gets all the
  // spare height.
  all->addWidget(full_, 1);
  all->addWidget(personal_, 1);
  all->addWidget(label2_);
  all->addWidget(combo1_);
  all->addLayout(send);
}

bool ComposePanel::personalCurrent() const { return option2_->isChecked(); }

void ComposePanel::ShowFullList() { option1_->setChecked(true); }

void ComposePanel::ShowPersonalList() { option2_->setChecked(true); }

QString ComposePanel::entryText() const { return combo1_->currentText(); }

void ComposePanel::SetEntryText(const QString& text) { combo1_->setEditText(text); }

// Selects directly as well as setting the focus: an entry that already has the focus gets no
// FocusIn, and the selection in eventFilter would not happen.
void ComposePanel::SelectAllText() {
  combo1_->setFocus();
  if (QLineEdit* edit = combo1_->lineEdit()) edit->selectAll();
}

// The first item would become the entry's text: the entry keeps what it holds.
void ComposePanel::AppendHistory(const QString& text) {
  const QString typed = combo1_->currentText();
  combo1_->addItem(text);
  // Restored only if it changed, because setEditText moves the caret to the end and drops the
  // selection.
  if (combo1_->currentText() != typed) combo1_->setEditText(typed);
}

// The part from "from" onwards is selected so that the next typed character replaces it. With
// "hello" and from 2, "he" stays and the three characters "llo" are selected. setText emits no
// textEdited, so this does not start another completion.
void ComposePanel::ShowCompletion(const QString& text, int from) {
  QLineEdit* edit = combo1_->lineEdit();
  edit->setText(text);
  edit->setSelection(from, static_cast<int>(text.size()) - from);
}

void ComposePanel::RefreshPeople() {
  fullModel_->Refresh();
  personalModel_->Refresh();
}

// The flag must pick the view and the model together, since a row number has a meaning only in its
// own list.
QString ComposePanel::selectedName(bool personal) const {
  const QModelIndexList selected =
      (personal ? personal_ : full_)->selectionModel()->selectedIndexes();
  return selected.isEmpty()
             ? QString()
             : (personal ? personalModel_ : fullModel_)->nameAt(selected.front().row());
}

// Returns false for nearly all events, so the widgets still handle them after the reaction here.
// Only a right press on a list is consumed.
bool ComposePanel::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* edit = combo1_->lineEdit();
  if (watched == edit || watched == combo1_) {
    if (event->type() == QEvent::FocusIn) {
      // After the click that brought the focus has placed the caret.
      QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The filter runs before the widget sees the key, so a receiver of this signal still finds
      // the old text in the entry.
      if (key == Qt::Key_Delete || key == Qt::Key_Backspace) emit entryDeletePressed();
    }
    return false;
  }
  // Past this point the event is known to be a mouse press, which makes the cast below valid.
  if (event->type() != QEvent::MouseButtonPress) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == label10_) {
    option1_->setChecked(true);
  } else if (watched == label11_) {
    option2_->setChecked(true);
  } else if (watched == label3_) {
    full_->setFocus();
  } else if (watched == label2_) {
    combo1_->setFocus();
  } else if (mouse->button() == Qt::RightButton &&
             (watched == full_->viewport() || watched == personal_->viewport())) {
    const bool personal = watched == personal_->viewport();
    QListView* list = personal ? personal_ : full_;
    const QModelIndex under = list->indexAt(mouse->position().toPoint());
    // The selection is set before the signal goes out, because the menu's actions later ask
    // selectedName for the person. A press on empty space clears it, so an earlier selection is
    // not taken for the one under the pointer.
    if (under.isValid()) {
      list->setCurrentIndex(under);
    } else {
      list->clearSelection();
    }
    const QString name =
        under.isValid() ? (personal ? personalModel_ : fullModel_)->nameAt(under.row()) : QString();
    emit listMenuRequested(personal, name, mouse->globalPosition().toPoint());
    // Consumed, so the view does not handle the same press again and change the selection.
    return true;
  }
  return false;
}

}  // namespace tovalo::client::ui
