/*
 * Carries the skin over to a window's child controls. The fonts and colours are set once on the
 * controls that exist at the call, so it must follow their creation. The list backgrounds are cut
 * to position and size, so they must be applied again whenever a list moves or is resized.
 */
#include "client/ui/MainWindowLook.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QWidget>

#include "client/ui/Look.h"

namespace tovalo::client::ui {

void ApplyControlLook(QWidget& window, const QWidget* skip) {
  const Appearance& a = CurrentAppearance();
  const QColor text = ToColor(a.font);
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (skip != nullptr && (control == skip || skip->isAncestorOf(control))) continue;
    const QFont old = control->font();
    // Qt reports -1 for a font sized in pixels; such a control gets 8.25 points.
    const double points = old.pointSizeF() > 0 ? old.pointSizeF() : 8.25;
    control->setFont(NamedFont(a.fontName, points, old.bold()));
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    control->setPalette(p);
  }
}

void ApplyOptionButtonLook(QWidget& button) {
  QPalette p = button.palette();
  p.setColor(QPalette::Window, ToColor(CurrentAppearance().back));
  button.setPalette(p);
  // Child widgets do not paint their Window colour unless told to.
  button.setAutoFillBackground(true);
}

void ApplyListBackgrounds(QWidget& window, const QPixmap& background,
                          const std::vector<QAbstractScrollArea*>& lists) {
  if (background.isNull()) return;
  for (QAbstractScrollArea* list : lists) {
    QWidget* viewport = list->viewport();
    if (viewport->width() <= 0 || viewport->height() <= 0) continue;
    // The window's background is tiled where the window outgrew it; the piece follows.
    const QPoint at = viewport->mapTo(&window, QPoint(0, 0));
    // The offset picks the piece: a viewport at (300, 40) in the window starts with the
    // background's pixel (300, 40).
    QPixmap piece(viewport->size());
    QPainter painter(&piece);
    painter.drawTiledPixmap(piece.rect(), background, at);
    painter.end();
    QPalette p = viewport->palette();
    // Base is the role a list's viewport is filled with.
    p.setBrush(QPalette::Base, QBrush(piece));
    viewport->setPalette(p);
  }
}

}  // namespace tovalo::client::ui
