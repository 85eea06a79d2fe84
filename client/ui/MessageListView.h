#pragma once
// The inbox ListView4 and the queued list ListView3: three columns, sorted ascending by the
// heading last clicked, any mouse button selects the entry under the pointer, and the right
// button asks for the list's menu when the selected entry's key column is not empty.
#include <QTreeWidget>

#include <optional>
#include <vector>

#include "client/core/MessageList.h"

namespace tovalo::client::ui {

class MessageListView : public QTreeWidget {
  Q_OBJECT
 public:
  // who: "From" or "To"; keyColumn: the column the menu needs filled (inbox: From,
  // queued list: Date/Time).
  MessageListView(const QString& name, const QString& who, int keyColumn,
                  QWidget* parent = nullptr);

  // Draws the entries (in their order, or sorted by the chosen heading) and keeps the
  // selected entry selected where it is still there.
  void Render(const std::vector<MessageEntry>& entries);
  // Selects the entry that has this place in the core's list.
  void SelectEntry(std::size_t index);
  // The selected entry as it was drawn.
  std::optional<EntryRef> selectedEntry() const;
  // Sorts by a column's text, ascending; later drawings keep that order.
  void SortBy(int column);
  int sortColumn() const { return sortColumn_; }
  // The row of an entry of the core's list; null when it is not drawn.
  QTreeWidgetItem* itemOf(std::size_t index) const;

 signals:
  void menuRequested(const QPoint& globalPos);
  void entryDoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::vector<MessageEntry> shown_;
  int keyColumn_;
  int sortColumn_ = -1;  // none: the order of the core's list
};

}  // namespace tovalo::client::ui
