/*
 * Draws the list through a sorting proxy, so a drawn row and an entry's place in the core's list
 * are two different numbers. Two lookups translate between them, and what leaves this class as an
 * entry carries the list place. Mouse presses move the current row first and then read the
 * selection, so the menu concerns the entry under the pointer. The signals do not name the entry,
 * and a receiver asks for the selected one itself.
 */
#include "client/ui/MessageListView.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "client/ui/Look.h"
#include "client/ui/MessageListModel.h"

namespace tovalo::client::ui {

MessageListView::MessageListView(const std::vector<MessageEntry>& entries, const QString& name,
                                 const QString& who, int keyColumn, QWidget* parent)
    : QTreeView(parent), keyColumn_(keyColumn) {
  setObjectName(name);
  model_ = new MessageListModel(entries, who, this);
  sorted_ = new MessageSortModel(*model_, this);
  setModel(sorted_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // only the rows in sight are measured and drawn
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFont(ArialFont(8.25));
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(true);
  // Sorting is connected by hand and not through setSortingEnabled, which would let a second click
  // on a heading reverse the order.
  connect(header(), &QHeaderView::sectionClicked, this, &MessageListView::SortBy);
}

void MessageListView::Apply(const ListChange& change) {
  // Taken before the model changes, because removing rows can move the current index to a
  // neighbour.
  const int selected = currentRow() >= 0 && selectionModel()->isSelected(currentIndex())
                           ? entryIndexOfRow(currentRow())
                           : -1;
  model_->Apply(change);
  // If entry 2 is selected and 1 to 3 are removed, the entry that now has place 1 is selected.
  // When the removal reached the end of the list there is no such entry, and SelectEntry is not
  // called.
  const bool selectedGone = change.kind == ListChange::Kind::Removed && selected >= 0 &&
                            static_cast<std::size_t>(selected) >= change.first &&
                            static_cast<std::size_t>(selected) < change.first + change.count;
  if (selectedGone && change.first < static_cast<std::size_t>(model_->rowCount()))
    SelectEntry(change.first);
}

int MessageListView::rows() const { return sorted_->rowCount(); }

QString MessageListView::cellText(int row, int column) const {
  return sorted_->data(sorted_->index(row, column), Qt::DisplayRole).toString();
}

int MessageListView::entryIndexOfRow(int row) const {
  // The row is checked first, so callers can pass -1 from currentRow() and get -1 back.
  if (row < 0 || row >= sorted_->rowCount()) return -1;
  return sorted_->mapToSource(sorted_->index(row, 0)).row();
}

int MessageListView::rowOfEntry(std::size_t index) const {
  if (index >= static_cast<std::size_t>(model_->rowCount())) return -1;
  return sorted_->mapFromSource(model_->index(static_cast<int>(index), 0)).row();
}

QRect MessageListView::rowRect(int row) const { return visualRect(sorted_->index(row, 0)); }

int MessageListView::currentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void MessageListView::SelectEntry(std::size_t index) {
  const int row = rowOfEntry(index);
  if (row < 0) return;
  const QModelIndex at = sorted_->index(row, 0);
  // In single selection mode this also selects the row, so selectedEntry() finds it afterwards.
  setCurrentIndex(at);
  scrollTo(at);
}

std::optional<EntryRef> MessageListView::selectedEntry() const {
  const QModelIndex current = currentIndex();
  // A row can be current without being selected, so both are required.
  if (!current.isValid() || !selectionModel()->isSelected(current)) return std::nullopt;
  const int index = entryIndexOfRow(current.row());
  const MessageEntry* e = model_->entry(index);
  if (!e) return std::nullopt;
  // If drawn row 0 shows the entry at place 7, the index here is 7.
  return EntryRef{static_cast<std::size_t>(index), *e};
}

void MessageListView::SortBy(int column) {
  sortColumn_ = column;
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(column, Qt::AscendingOrder);
  // The proxy sorts dynamically by default, so rows added or changed later fall into this order
  // without another call.
  sorted_->sort(column, Qt::AscendingOrder);
  // Sorting can carry the current row out of sight, so the view follows it.
  if (currentIndex().isValid()) scrollTo(currentIndex());
}

void MessageListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex under = indexAt(event->position().toPoint());
  // A press below the last row leaves the current row as it is here, so a right click there asks
  // for the menu of the entry already selected.
  if (under.isValid()) setCurrentIndex(under);
  if (event->button() != Qt::RightButton) {
    QTreeView::mousePressEvent(event);
    return;
  }
  // A right press stops here and does not reach the base class, so its own press handling does not
  // run.
  event->accept();
  const std::optional<EntryRef> selected = selectedEntry();
  if (!selected) return;
  // Column 0 takes the date and time as the key, and any other value takes the name.
  const std::string& key = keyColumn_ == 0 ? selected->entry.dateTime : selected->entry.name;
  if (!key.empty()) emit menuRequested(event->globalPosition().toPoint());
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  // The first press of the double click has already made the row current, so the signal needs no
  // entry. Empty space and other buttons send nothing.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    emit entryDoubleClicked();
}

}  // namespace tovalo::client::ui
