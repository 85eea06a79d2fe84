#pragma once
#include <QWidget>

namespace tovalo::popup {

// The drop-down arrow at the control's right end, drawn as the style's drop-down button:
// pushed while the left button is held down on it, inactive while the control is disabled.
// A click (pressed and released on it) raises clicked.
class ComboArrow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool pushed READ IsPushed)
 public:
  explicit ComboArrow(QWidget* parent);

  bool IsPushed() const { return pushed_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool pressed_ = false;  // the left button went down on the arrow
  bool pushed_ = false;   // ... and the pointer is still over it
};

}  // namespace tovalo::popup
