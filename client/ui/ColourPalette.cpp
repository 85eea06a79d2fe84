/*
 * Draws a fixed grid of colour cells and turns pointer positions into colours. Painting and hit
 * testing share the cell size and the index row * kColumns + column into kCells, so a change to
 * the layout must keep both in step. The mouse handlers ask ColourAt first and emit a signal only
 * when it yields a colour.
 */
#include "client/ui/ColourPalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace tovalo::client::ui {
namespace {

// The picture must divide evenly into cells: with a remainder, points near the right or bottom
// edge would give a column or row past the table.
constexpr int kCellWidth = ColourPalette::kWidth / ColourPalette::kColumns;  // 10
constexpr int kCellHeight = ColourPalette::kHeight / ColourPalette::kRows;   // 12

// One row per hue, from dark to light; the last row the greys.
constexpr std::array<QRgb, ColourPalette::kColumns* ColourPalette::kRows> kCells = {
    0x800000, 0xFF0000, 0xFF6600, 0xFFCC99, 0xFF99CC,  // reds
    0x993300, 0xFF9900, 0xFFCC00, 0xFFFF00, 0xFFFF99,  // oranges and yellows
    0x333300, 0x808000, 0x99CC00, 0x00FF00, 0xCCFFCC,  // olives
    0x003300, 0x008000, 0x339966, 0x33CCCC, 0xCCFFFF,  // greens
    0x003366, 0x008080, 0x00CCFF, 0x00FFFF, 0x99CCFF,  // teals
    0x000080, 0x0000C4, 0x0000FF, 0x3366FF, 0xCC99FF,  // blues
    0x333399, 0x800080, 0x993366, 0xFF00FF, 0x666699,  // purples
    0x000000, 0x333333, 0x808080, 0xC0C0C0, 0xFFFFFF,  // greys
};

}  // namespace

ColourPalette::ColourPalette(QWidget* parent) : QWidget(parent) {
  setObjectName("Picture4");
  setFixedSize(kWidth, kHeight);
  setMouseTracking(true);  // the preview follows the pointer without a button held
  setCursor(Qt::PointingHandCursor);
}

std::optional<QColor> ColourPalette::ColourAt(const QPoint& point) const {
  // Tested before the division, because -5 / 10 is 0 and would pass for column 0. The point (23,
  // 40) gives column 2, row 3 and so entry 17, 0x339966.
  if (point.x() < 0 || point.y() < 0 || point.x() >= kWidth || point.y() >= kHeight) return {};
  const int column = point.x() / kCellWidth;
  const int row = point.y() / kCellHeight;
  return QColor(kCells[static_cast<std::size_t>(row * kColumns + column)]);
}

QPoint ColourPalette::CellCentre(int column, int row) const {
  return {column * kCellWidth + kCellWidth / 2, row * kCellHeight + kCellHeight / 2};
}

void ColourPalette::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // What the cells leave uncovered stays as one-pixel grey lines on their left and top edges;
  // ColourAt counts such a line to the cell that follows it.
  painter.fillRect(rect(), QColor(128, 128, 128));
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      painter.fillRect(column * kCellWidth + 1, row * kCellHeight + 1, kCellWidth - 1,
                       kCellHeight - 1,
                       QColor(kCells[static_cast<std::size_t>(row * kColumns + column)]));
}

void ColourPalette::mouseMoveEvent(QMouseEvent* event) {
  if (const auto colour = ColourAt(event->position().toPoint())) emit colourHovered(*colour);
}

void ColourPalette::mousePressEvent(QMouseEvent* event) {
  if (const auto colour = ColourAt(event->position().toPoint())) emit colourPressed(*colour);
}

}  // namespace tovalo::client::ui
