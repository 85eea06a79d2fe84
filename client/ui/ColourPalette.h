#pragma once
// Picture4: the palette of colour cells shown inside the colour pickers' pop-up, 50 x 96
// pixels. Tells which colour lies under the pointer while it moves and where it is pressed.
#include <QColor>
#include <QWidget>

#include <optional>

namespace tovalo::client::ui {

class ColourPalette : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 50;  // pixels
  static constexpr int kHeight = 96;
  static constexpr int kColumns = 5;
  static constexpr int kRows = 8;

  explicit ColourPalette(QWidget* parent = nullptr);

  // The colour of the cell at the point; nothing outside the picture.
  std::optional<QColor> ColourAt(const QPoint& point) const;
  // The middle of the cell holding the colour (tests and screenshots point at it).
  QPoint CellCentre(int column, int row) const;

 signals:
  void colourHovered(const QColor& colour);
  void colourPressed(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tovalo::client::ui
