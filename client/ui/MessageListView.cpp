#include "client/ui/MessageListView.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>

#include "client/ui/Look.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {

constexpr int kIndexRole = Qt::UserRole;  // the entry's place in the core's list
constexpr int kTagRole = Qt::UserRole + 1;

std::size_t IndexOf(const QTreeWidgetItem& item) {
  return static_cast<std::size_t>(item.data(0, kIndexRole).toULongLong());
}

}  // namespace

MessageListView::MessageListView(const QString& name, const QString& who, int keyColumn,
                                 QWidget* parent)
    : QTreeWidget(parent), keyColumn_(keyColumn) {
  setObjectName(name);
  setHeaderLabels({"Date/Time", who, "Message"});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFont(ArialFont(8.25));
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, &MessageListView::SortBy);
}

void MessageListView::Render(const std::vector<MessageEntry>& entries) {
  const std::optional<EntryRef> selected = selectedEntry();
  shown_ = entries;
  setUpdatesEnabled(false);
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(shown_.size()));
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const MessageEntry& e = shown_[i];
    auto* item = new QTreeWidgetItem(
        QStringList{text::FromWire(e.dateTime), text::FromWire(e.name), text::FromWire(e.text)});
    item->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(i));
    item->setData(0, kTagRole, text::FromWire(e.tag));
    items.push_back(item);
  }
  addTopLevelItems(items);
  if (sortColumn_ >= 0) sortItems(sortColumn_, Qt::AscendingOrder);
  if (selected) {
    // The same entry where it is now; an edited one at its old place.
    const auto it = std::find(shown_.begin(), shown_.end(), selected->entry);
    if (selected->index < shown_.size() && shown_[selected->index] == selected->entry)
      SelectEntry(selected->index);
    else if (it != shown_.end())
      SelectEntry(static_cast<std::size_t>(it - shown_.begin()));
    else if (selected->index < shown_.size())
      SelectEntry(selected->index);
  }
  setUpdatesEnabled(true);
}

QTreeWidgetItem* MessageListView::itemOf(std::size_t index) const {
  for (int row = 0; row < topLevelItemCount(); ++row)
    if (IndexOf(*topLevelItem(row)) == index) return topLevelItem(row);
  return nullptr;
}

void MessageListView::SelectEntry(std::size_t index) {
  if (QTreeWidgetItem* item = itemOf(index)) {
    setCurrentItem(item);
    scrollToItem(item);
  }
}

std::optional<EntryRef> MessageListView::selectedEntry() const {
  const QTreeWidgetItem* item = currentItem();
  if (!item || !item->isSelected()) return std::nullopt;
  const std::size_t index = IndexOf(*item);
  if (index >= shown_.size()) return std::nullopt;
  return EntryRef{index, shown_[index]};
}

void MessageListView::SortBy(int column) {
  sortColumn_ = column;
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(column, Qt::AscendingOrder);
  sortItems(column, Qt::AscendingOrder);
}

void MessageListView::mousePressEvent(QMouseEvent* event) {
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  const QTreeWidgetItem* selected = currentItem();
  if (selected && selected->isSelected() && !selected->text(keyColumn_).isEmpty())
    emit menuRequested(event->globalPosition().toPoint());
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
    emit entryDoubleClicked();
}

}  // namespace tovalo::client::ui
