#pragma once
// Where frmMain stands whenever it is shown: where the user left it (hiding and showing
// must not move it, not even by the frame's width), and never under the banner rows, which
// stay above every window.
#include <QObject>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace tovalo::client::ui {

class WindowPlace : public QObject {
  Q_OBJECT
 public:
  // occupied: the part of the screen the banners cover now (empty: none).
  WindowPlace(QWidget& window, std::function<QRect()> occupied);

  // Shows the window (a minimised one restored) at its place; activate: it also takes the
  // keyboard, for the user's own request to see it.
  void Show(bool activate);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepClearOfBanners();

  QWidget& window_;
  std::function<QRect()> occupied_;
  std::optional<QRect> place_;  // the window's own area (no frame) when it was last hidden
};

}  // namespace tovalo::client::ui
