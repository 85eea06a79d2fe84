/*
 * Moves a window to the middle of its screen's free area, using its current size, so resize first;
 * without a screen it stays put.
 */
#include "install/ui/CenterForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tovalo::install::ui {

void CenterForm(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(), window.size());
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace tovalo::install::ui
