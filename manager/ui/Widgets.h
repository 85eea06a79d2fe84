#pragma once
// Small pieces the Manager's windows are built from.
#include <QRect>
#include <QString>

#include <string>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace tovalo::manager::ui {

QPushButton* Button(QWidget* parent, const QString& text, const QString& name, QRect place);
QLabel* Label(QWidget* parent, const QString& text, QRect place);

// A grid with fixed column widths and row heights, whole-row selection and no editing of its
// own.
QTableWidget* Grid(QWidget* parent, const QString& name, QRect place, int rowHeight);
// A cell showing the bytes, which it also keeps exactly (Qt::UserRole) as the row's key.
QTableWidgetItem* Cell(const std::string& bytes);

void CenterOnScreen(QWidget& window);

// Clicking a heading sorts by that column, in turn ascending and descending; the order is
// kept when the rows are filled again.
void SortOnHeaderClicks(QTableWidget* grid);
void KeepSortOrder(QTableWidget* grid);

}  // namespace tovalo::manager::ui
