#pragma once
// The full list or the personal list over the core's people, in the order shown (by name):
// name, tick and colour are read from the core when a row is drawn. Refresh brings the rows
// in line with the core after a change: a person who came or went gets or loses a row
// where it is, the others are redrawn in place, so the view keeps its scroll position,
// current row and selection.
#include <QAbstractListModel>

#include <string>
#include <vector>

#include "client/core/RecipientList.h"

namespace tovalo::client::ui {

class PeopleListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // people: the core's list, which outlives the model.
  explicit PeopleListModel(const RecipientList& people, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A tick or a cleared box is the user's: it goes out through checkChanged, and the row is
  // drawn again from the core.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void Refresh();
  // The name of a row (empty when there is none), and the row of a name (-1: none).
  QString nameAt(int row) const;
  int rowOf(const QString& name) const;

 signals:
  void checkChanged(const QString& name, bool checked);

 private:
  const Recipient* PersonAt(int row) const;

  const RecipientList& people_;
  std::vector<std::string> names_;  // the rows as drawn, in the order shown
};

}  // namespace tovalo::client::ui
