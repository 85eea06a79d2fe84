#include "client/ui/ComposePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/ui/Look.h"

namespace tovalo::client::ui {
namespace {

QListWidget* PeopleList(const QString& name) {
  auto* list = new QListWidget;
  list->setObjectName(name);
  list->setSortingEnabled(true);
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

  command4_ = Button("Command4", "All",
                     "Toggle between all connected users, and all the listed users");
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

void ComposePanel::AppendHistory(const QString& text) { combo1_->addItem(text); }

}  // namespace tovalo::client::ui
