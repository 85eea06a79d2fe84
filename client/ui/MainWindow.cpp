#include "client/ui/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/ClientCore.h"
#include "client/ui/Look.h"
#include "client/ui/StatusBand.h"
#include "common/text/UiText.h"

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

QTreeWidget* MessageList(const QString& name, const QString& who) {
  auto* list = new QTreeWidget;
  list->setObjectName(name);
  list->setHeaderLabels({"Date/Time", who, "Message"});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setFont(ArialFont(8.25));
  return list;
}

void FillPeople(QListWidget* list, const RecipientList& people) {
  list->setUpdatesEnabled(false);
  list->setSortingEnabled(false);
  list->clear();
  for (const Recipient& r : people.entries()) {
    auto* item = new QListWidgetItem(text::FromWire(r.name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
    item->setForeground(ToColor(PresenceColour(r.presence)));
    item->setData(Qt::UserRole, r.mobile ? QStringLiteral("mobile") : QString());
    list->addItem(item);
  }
  list->setSortingEnabled(true);
  list->sortItems();
  list->setUpdatesEnabled(true);
}

void FillMessages(QTreeWidget* list, const std::vector<MessageEntry>& entries) {
  list->setUpdatesEnabled(false);
  list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(entries.size()));
  for (const MessageEntry& e : entries) {
    auto* item = new QTreeWidgetItem(
        QStringList{text::FromWire(e.dateTime), text::FromWire(e.name), text::FromWire(e.text)});
    item->setData(0, Qt::UserRole, text::FromWire(e.tag));
    items.push_back(item);
  }
  list->addTopLevelItems(items);
  list->setUpdatesEnabled(true);
}

}  // namespace

MainWindow::MainWindow(const ClientCore& core, QWidget* parent) : QWidget(parent), core_(core) {
  setObjectName("frmMain");
  setWindowTitle(text::FromWire(core.caption()));
  resize(Twips(9000), Twips(3795));  // starts collapsed

  fullChoice_ = new QRadioButton("Full list");
  personalChoice_ = new QRadioButton("Personal");
  fullChoice_->setChecked(true);
  full_ = PeopleList("ListView2");
  personal_ = PeopleList("ListView5");
  personal_->hide();
  connect(fullChoice_, &QRadioButton::toggled, this, [this](bool on) {
    full_->setVisible(on);
    personal_->setVisible(!on);
  });
  inbox_ = MessageList("ListView4", "From");
  queued_ = MessageList("ListView3", "To");
  status_ = new StatusBand;

  auto* choices = new QHBoxLayout;
  choices->addWidget(fullChoice_);
  choices->addWidget(personalChoice_);
  auto* left = new QVBoxLayout;
  left->addLayout(choices);
  left->addWidget(full_);
  left->addWidget(personal_);
  auto* right = new QVBoxLayout;
  right->addWidget(inbox_);
  right->addWidget(queued_);
  auto* lists = new QHBoxLayout;
  lists->addLayout(left, 1);
  lists->addLayout(right, 2);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->addLayout(lists, 1);
  all->addWidget(status_);
  for (QTreeWidget* list : {inbox_, queued_}) {
    // Date/Time 50 %, From/To 20 %, Message 29 % of the list's width.
    const int width = Twips(9000) * 2 / 3;
    list->setColumnWidth(0, width * 50 / 100);
    list->setColumnWidth(1, width * 20 / 100);
    list->setColumnWidth(2, width * 29 / 100);
  }
  PaintLogoBackground(*this, 15, 50);
}

void MainWindow::RenderPeople() {
  FillPeople(full_, core_.fullList());
  FillPeople(personal_, core_.personalList());
}

void MainWindow::RenderMessages() {
  FillMessages(inbox_, core_.inbox());
  FillMessages(queued_, core_.queued());
}

void MainWindow::SelectInboxEntry(std::size_t index) {
  if (QTreeWidgetItem* item = inbox_->topLevelItem(static_cast<int>(index))) inbox_->setCurrentItem(item);
}

void MainWindow::ShowPersonalList() { personalChoice_->setChecked(true); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // The close box only hides the window; the client stays in the notification area.
  event->ignore();
  hide();
}

}  // namespace tovalo::client::ui
