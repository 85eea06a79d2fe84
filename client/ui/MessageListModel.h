#pragma once
// The inbox or the queued list as a table over the core's own entries: Date/Time, From or
// To, Message. Nothing is copied: a row's texts are read from the core when it is drawn, a
// long message cut for its row. The rows follow the core's announced changes one by one,
// so the view keeps its scroll position and selection.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

#include "client/core/ClientEvents.h"
#include "client/core/MessageList.h"

namespace tovalo::client::ui {

// A row shows at most this much of a message; the whole text is in Display Message.
inline constexpr int kMaxShownMessageChars = 200;

class MessageListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kDateTime = 0, kWho = 1, kMessage = 2 };

  // entries: the core's list, which outlives the model. who: "From" or "To".
  MessageListModel(const std::vector<MessageEntry>& entries, const QString& who,
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The core changed its list just now.
  void Apply(const ListChange& change);
  // The entry of a row; null when the row is not (or no longer) there.
  const MessageEntry* entry(int row) const;
  // The column's text of a row as the heading sorts it: in the order of its characters.
  bool Before(int rowA, int rowB, int column) const;

 private:
  const std::vector<MessageEntry>& entries_;
  QString who_;
  int rows_ = 0;  // the rows the view knows of; follows the core's list change by change
};

// Sorting by a heading: ascending by the column's text, ties in list order. Without a
// heading chosen the rows keep the core's order.
class MessageSortModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit MessageSortModel(MessageListModel& source, QObject* parent = nullptr);

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  MessageListModel& source_;
};

}  // namespace tovalo::client::ui
