#pragma once
#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <vector>

#include "doriradu/core/ListColumns.h"

#include "doriradu/ui/QueueSource.h"

namespace tovalo::doriradu::ui {

// A queue of the core (queued messages, mobile messages) as a list with the columns its
// model names; a row's tool tip is the source's, over every column.
class QueueListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  QueueListModel(QueueSource& source, std::span<const ListColumn> columns,
                 QObject* parent = nullptr);
  ~QueueListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const std::vector<int>& widthPercent() const { return widths_; }
  QueueSource& source() { return source_; }

 private:
  QueueSource& source_;
  QStringList titles_;
  std::vector<int> widths_;
};

}  // namespace tovalo::doriradu::ui
