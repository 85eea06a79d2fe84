#pragma once
#include <QAbstractTableModel>

#include <vector>

#include "doriradu/core/ConnectionTable.h"

namespace tovalo::doriradu::ui {

// The connection table as the window shows it, in the columns of ConnectionTable::kColumns.
// Rows stay in table order; the view sorts through a proxy. Keeps its own list of the rows'
// identities so that a change touches only its row and the selection survives.
class ConnectionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // In the order of ConnectionTable::kColumns, whose titles and widths the view takes.
  enum Column { Channel, Username, Workstation, Timeout, ColumnCount };
  static_assert(ColumnCount == ConnectionTable::kColumns.size());

  explicit ConnectionTableModel(ConnectionTable& table, QObject* parent = nullptr);
  ~ConnectionTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  ConnectionId idAt(int row) const { return ids_.at(row); }

 private:
  void OnChange(TableChange change, const ConnectionRow& row);
  int RowOf(ConnectionId id) const;

  ConnectionTable& table_;
  std::vector<ConnectionId> ids_;
};

}  // namespace tovalo::doriradu::ui
