/*
 * Presents a queue source as a flat Qt table without copying its rows. Counts, cell texts and tool
 * tips are read from the source on each call, and a change callback resets the model so that
 * attached views ask again. The source is held by reference and must outlive the model, whose
 * destructor still calls it.
 */
#include "doriradu/ui/QueueListModel.h"

#include "common/text/UiText.h"

namespace tovalo::doriradu::ui {

QueueListModel::QueueListModel(QueueSource& source, std::span<const ListColumn> columns,
                               QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
  for (const ListColumn& column : columns) {
    titles_.push_back(text::FromWire(column.title));
    widths_.push_back(column.widthPercent);
  }
  // The queues change by one entry at a time and are short: a reset keeps this simple.
  source_.SetOnChange([this] {
    beginResetModel();
    endResetModel();
  });
}

// The callback captures this model, so it must be cleared before the model is gone.
QueueListModel::~QueueListModel() { source_.SetOnChange(nullptr); }

int QueueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(source_.size());
}

int QueueListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // An index taken before the queue shrank can point past its end.
  if (row >= source_.size()) return {};
  if (role == Qt::DisplayRole) return text::FromWire(source_.Column(row, index.column()));
  if (role == Qt::ToolTipRole) {
    const std::string tip = source_.ToolTip(row);
    return tip.empty() ? QVariant() : QVariant(text::FromWire(tip));
  }
  return {};
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section >= 0 && section < titles_.size() ? titles_.at(section) : QVariant();
}

}  // namespace tovalo::doriradu::ui
