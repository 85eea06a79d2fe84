#include "client/ui/ComposePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/ui/Look.h"

namespace tovalo::client::ui {
namespace {

QListWidget* PeopleList(const QString& name) {
  auto* list = new QListWidget;
  list->setObjectName(name);
  // Drawn in the order the core sends in (sorted by name), never re-sorted by the view.
  list->setSortingEnabled(false);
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

ComposePanel::ComposePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("ComposePanel");
  option1_ = new QRadioButton;
  option1_->setObjectName("Option1");
  option1_->setToolTip("Switch to the full list of Tovalo2 users");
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

  full_ = PeopleList("ListView2");
  personal_ = PeopleList("ListView5");
  personal_->hide();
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
  connect(edit, &QLineEdit::textEdited, this,
          [this, edit](const QString& text) { emit entryEdited(text, edit->cursorPosition()); });
  // The combo box holds the focus for its line edit and hands it the keys directly.
  combo1_->installEventFilter(this);
  edit->installEventFilter(this);
  for (QLabel* label : {label10_, label11_, label3_, label2_}) label->installEventFilter(this);

  // A tick or a cleared box goes to the core; the core's own changes are drawn with the
  // lists' signals blocked.
  for (QListWidget* list : {full_, personal_}) {
    const bool personal = list == personal_;
    connect(list, &QListWidget::itemChanged, this, [this, personal](QListWidgetItem* item) {
      emit checkChanged(personal, item->text(), item->checkState() == Qt::Checked);
    });
    list->viewport()->installEventFilter(this);
  }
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
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->addLayout(choices);
  all->addLayout(to);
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

void ComposePanel::SelectAllText() {
  combo1_->setFocus();
  if (QLineEdit* edit = combo1_->lineEdit()) edit->selectAll();
}

// The first item would become the entry's text: the entry keeps what it holds.
void ComposePanel::AppendHistory(const QString& text) {
  const QString typed = combo1_->currentText();
  combo1_->addItem(text);
  if (combo1_->currentText() != typed) combo1_->setEditText(typed);
}

void ComposePanel::ShowCompletion(const QString& text, int from) {
  QLineEdit* edit = combo1_->lineEdit();
  edit->setText(text);
  edit->setSelection(from, static_cast<int>(text.size()) - from);
}

QString ComposePanel::selectedName(bool personal) const {
  const QList<QListWidgetItem*> selected = (personal ? personal_ : full_)->selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

bool ComposePanel::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* edit = combo1_->lineEdit();
  if (watched == edit || watched == combo1_) {
    if (event->type() == QEvent::FocusIn) {
      // After the click that brought the focus has placed the caret.
      QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Delete || key == Qt::Key_Backspace) emit entryDeletePressed();
    }
    return false;
  }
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
    QListWidget* list = personal ? personal_ : full_;
    QListWidgetItem* item = list->itemAt(mouse->position().toPoint());
    if (item != nullptr) {
      list->setCurrentItem(item);
    } else {
      list->clearSelection();
    }
    emit listMenuRequested(personal, item ? item->text() : QString(),
                           mouse->globalPosition().toPoint());
    return true;
  }
  return false;
}

}  // namespace tovalo::client::ui
