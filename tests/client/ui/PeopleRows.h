#pragma once
// The lists of people as drawn, read through their models by name.
#include <QAbstractItemModel>
#include <QColor>
#include <QListView>
#include <QStringList>

namespace tovalo::client::ui {

inline QModelIndex RowNamed(const QListView* list, const QString& name) {
  const QAbstractItemModel* model = list->model();
  const QModelIndexList found =
      model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
  return found.isEmpty() ? QModelIndex() : found.front();
}

inline int Rows(const QListView* list) { return list->model()->rowCount(); }

inline QColor ColourOf(const QListView* list, const QString& name) {
  return RowNamed(list, name).data(Qt::ForegroundRole).value<QColor>();
}

inline bool TickedIn(const QListView* list, const QString& name) {
  return RowNamed(list, name).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// As a click on the box does: through the model.
inline void Tick(QListView* list, const QString& name, bool checked) {
  list->model()->setData(RowNamed(list, name), checked ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole);
}

// The names of the rows, top to bottom.
inline QStringList Names(const QListView* list) {
  QStringList names;
  for (int row = 0; row < Rows(list); ++row)
    names << list->model()->index(row, 0).data().toString();
  return names;
}

}  // namespace tovalo::client::ui
