#include "doriradu/ui/QueueListModel.h"

#include "common/text/UiText.h"

namespace tovalo::doriradu::ui {

QueueListModel::QueueListModel(QueueSource& source, QStringList titles,
                               std::vector<int> widthPercent, QObject* parent)
    : QAbstractTableModel(parent),
      source_(source),
      titles_(std::move(titles)),
      widths_(std::move(widthPercent)) {
  // The queues change by one entry at a time and are short: a reset keeps this simple.
  source_.SetOnChange([this] {
    beginResetModel();
    endResetModel();
  });
}

QueueListModel::~QueueListModel() { source_.SetOnChange(nullptr); }

int QueueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(source_.size());
}

int QueueListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= source_.size()) return {};
  return text::FromWire(source_.Column(row, index.column()));
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section >= 0 && section < titles_.size() ? titles_.at(section) : QVariant();
}

}  // namespace tovalo::doriradu::ui
