#include "client/ui/WindowPlace.h"

#include <QEvent>
#include <QWidget>

namespace tovalo::client::ui {

WindowPlace::WindowPlace(QWidget& window, std::function<QRect()> occupied)
    : QObject(&window), window_(window), occupied_(std::move(occupied)) {
  window_.installEventFilter(this);
}

// The area without the frame: the window manager adds the frame again on its own, so the
// window comes back exactly where it was.
bool WindowPlace::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Hide && !window_.isMinimized())
    place_ = window_.geometry();
  return QObject::eventFilter(watched, event);
}

void WindowPlace::Show(bool activate) {
  if (!window_.isVisible() && place_) window_.setGeometry(*place_);
  KeepClearOfBanners();
  if (window_.isMinimized()) {
    window_.showNormal();
  } else {
    window_.show();
  }
  KeepClearOfBanners();  // a window manager may have placed it anew
  window_.raise();
  if (activate) window_.activateWindow();
}

// A window under the banner rows cannot be reached: it goes just below them.
void WindowPlace::KeepClearOfBanners() {
  const QRect banners = occupied_ ? occupied_() : QRect();
  if (banners.isEmpty()) return;
  const QRect frame = window_.frameGeometry();
  if (!frame.intersects(banners)) return;
  const int frameTop = window_.geometry().top() - frame.top();
  QRect area = window_.geometry();
  area.moveTop(banners.bottom() + 1 + frameTop);
  window_.setGeometry(area);
}

}  // namespace tovalo::client::ui
