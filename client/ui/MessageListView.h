#pragma once
// The inbox ListView4 and the queued list ListView3: three columns over the core's list,
// sorted ascending by the heading last clicked, any mouse button selects the entry under the
// pointer, and the right button asks for the list's menu when the selected entry's key
// column is not empty.
#include <QTreeView>

#include <optional>
#include <vector>

#include "client/core/ClientEvents.h"
#include "client/core/MessageList.h"

namespace tovalo::client::ui {

class MessageListModel;
class MessageSortModel;

class MessageListView : public QTreeView {
  Q_OBJECT
 public:
  // entries: the core's list. who: "From" or "To"; keyColumn: the column the menu needs
  // filled (inbox: From, queued list: Date/Time).
  MessageListView(const std::vector<MessageEntry>& entries, const QString& name, const QString& who,
                  int keyColumn, QWidget* parent = nullptr);

  // The core changed its list: only the rows concerned move. A selected entry that was
  // removed hands the selection to the entry now in its place.
  void Apply(const ListChange& change);
  // Selects the entry that has this place in the core's list.
  void SelectEntry(std::size_t index);
  // The selected entry as it is drawn.
  std::optional<EntryRef> selectedEntry() const;
  // Sorts by a column's text, ascending; later changes keep that order.
  void SortBy(int column);
  int sortColumn() const { return sortColumn_; }

  // Rows as drawn (sorted), for the tests and the menus: their count, a cell's text, the
  // place in the core's list of a drawn row (-1: none), and a drawn row's rectangle.
  int rows() const;
  QString cellText(int row, int column) const;
  int entryIndexOfRow(int row) const;
  int rowOfEntry(std::size_t index) const;
  QRect rowRect(int row) const;
  int currentRow() const;

 signals:
  void menuRequested(const QPoint& globalPos);
  void entryDoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  MessageListModel* model_;
  MessageSortModel* sorted_;
  int keyColumn_;
  int sortColumn_ = -1;  // none: the order of the core's list
};

}  // namespace tovalo::client::ui
