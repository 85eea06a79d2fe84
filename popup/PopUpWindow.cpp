#include "popup/PopUpWindow.h"

#include <QMouseEvent>

namespace tovalo::popup {

PopUpWindow::PopUpWindow(QWidget* owner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
  setObjectName(QStringLiteral("PopUpWindow"));
}

void PopUpWindow::mousePressEvent(QMouseEvent* event) {
  // A click on the control that opened the pop-up only closes it: without this the press
  // would be given again to the control and open the pop-up once more.
  const QPoint global = event->globalPosition().toPoint();
  if (!rect().contains(event->position().toPoint()) && !owner_.isNull() &&
      owner_->rect().contains(owner_->mapFromGlobal(global))) {
    setAttribute(Qt::WA_NoMouseReplay);
  }
  QWidget::mousePressEvent(event);
}

}  // namespace tovalo::popup
