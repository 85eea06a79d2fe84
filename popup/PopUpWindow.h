#pragma once
#include <QPointer>
#include <QWidget>

namespace tovalo::popup {

// The borderless window the control opens: a Qt::Popup, so it never takes the activation
// from the form (whose title bar therefore stays drawn as active), stays out of the task
// bar, and is closed by the toolkit when the user clicks anywhere outside it.
class PopUpWindow : public QWidget {
  Q_OBJECT
 public:
  // owner: the control that opened it.
  explicit PopUpWindow(QWidget* owner);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace tovalo::popup
