/*
 * Builds plain Qt widgets at fixed positions and adds sorting to tables. The widgets come back
 * owned by their parent, while a cell has no owner until it is put into a table. The sort state
 * lives in two properties on the grid, written on a heading click and read again by KeepSortOrder
 * after a refill.
 */
#include "manager/ui/Widgets.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "common/text/UiText.h"
#include "manager/ui/Look.h"

namespace tovalo::manager::ui {

QPushButton* Button(QWidget* parent, const QString& text, const QString& name, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(place);
  return button;
}

QLabel* Label(QWidget* parent, const QString& text, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  return label;
}

QTableWidget* Grid(QWidget* parent, const QString& name, QRect place, int rowHeight) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(name);
  grid->setGeometry(place);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setFont(SansFont(8.25));  // the desktop's header font differs
  grid->horizontalHeader()->setSectionsClickable(true);
  grid->horizontalHeader()->setSortIndicatorShown(true);
  return grid;
}

QTableWidgetItem* Cell(const std::string& bytes) {
  auto* item = new QTableWidgetItem(text::FromWire(bytes));
  item->setData(Qt::UserRole, QByteArray::fromStdString(bytes));
  return item;
}

void CenterOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // Half the spare space goes on each side: a window 800 wide on a 1920-wide screen starts 560 in.
  // One larger than the screen gets a negative offset and overhangs both edges.
  window.move(area.left() + (area.width() - window.width()) / 2,
              area.top() + (area.height() - window.height()) / 2);
}

void SortOnHeaderClicks(QTableWidget* grid) {
  QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid,
                   [grid](int column) {
                     const QHeaderView* header = grid->horizontalHeader();
                     Qt::SortOrder order = Qt::AscendingOrder;
                     // The property holds the column plus one, since an unset property reads as 0.
                     // A first click on column 2 finds 0, not 3, and sorts ascending; the next
                     // finds 3 and takes the order the header has just flipped to, descending.
                     if (grid->property("sortColumn").toInt() == column + 1)
                       order = header->sortIndicatorOrder();
                     grid->setProperty("sortColumn", column + 1);
                     grid->setProperty("sortOrder", static_cast<int>(order));
                     grid->sortItems(column, order);
                   });
}

void KeepSortOrder(QTableWidget* grid) {
  // A grid not yet sorted gives 0 - 1 = -1 and keeps the order its rows were filled in.
  const int column = grid->property("sortColumn").toInt() - 1;
  if (column >= 0)
    grid->sortItems(column, static_cast<Qt::SortOrder>(grid->property("sortOrder").toInt()));
}

}  // namespace tovalo::manager::ui
