/*
 * Serves a live connection table to Qt views. The model holds the ids in row order and no cell
 * texts: data() finds the row by id in the table each time, and the table's change callback keeps
 * the id list in step. Both go through the table reference, so the table must outlive the model.
 */
#include "doriradu/ui/ConnectionTableModel.h"

#include <algorithm>

#include "common/text/UiText.h"

namespace tovalo::doriradu::ui {

ConnectionTableModel::ConnectionTableModel(ConnectionTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), ids_(table.Ids()) {
  table_.setOnChange(
      [this](TableChange change, const ConnectionRow& row) { OnChange(change, row); });
}

// The callback holds this model's address, so it must be gone before the model is.
ConnectionTableModel::~ConnectionTableModel() { table_.setOnChange(nullptr); }

int ConnectionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int ConnectionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectionTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const ConnectionRow* row = table_.Find(ids_.at(index.row()));
  // An id the table no longer finds gives blank cells.
  if (row == nullptr) return {};
  switch (index.column()) {
    case Channel:
      return QString::fromStdString(row->channelText());
    case Username:
      return text::FromWire(row->username);
    case Workstation:
      return text::FromWire(row->workstation);
    case Timeout:
      return QString::fromStdString(row->timeoutText());
    default:
      return {};
  }
}

QVariant ConnectionTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= ColumnCount) return {};
  const std::string_view title = ConnectionTable::kColumns[static_cast<std::size_t>(section)].title;
  return QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
}

int ConnectionTableModel::RowOf(ConnectionId id) const {
  const auto at = std::find(ids_.begin(), ids_.end(), id);
  return at == ids_.end() ? -1 : static_cast<int>(at - ids_.begin());
}

void ConnectionTableModel::OnChange(TableChange change, const ConnectionRow& row) {
  const int at = RowOf(row.id);
  switch (change) {
    case TableChange::Added:
      // A second row for one id could not be told apart by RowOf, which stops at the first.
      if (at >= 0) return;
      // Qt needs the list to change between the begin and end calls; with 3 rows the new one is
      // announced as row 3.
      beginInsertRows({}, rowCount(), rowCount());
      ids_.push_back(row.id);
      endInsertRows();
      return;
    case TableChange::Removed:
      if (at < 0) return;
      beginRemoveRows({}, at, at);
      ids_.erase(ids_.begin() + at);
      endRemoveRows();
      return;
    case TableChange::Changed:
      if (at >= 0) emit dataChanged(index(at, 0), index(at, ColumnCount - 1), {Qt::DisplayRole});
      return;
  }
}

}  // namespace tovalo::doriradu::ui
