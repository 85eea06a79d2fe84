/*
 * Tracks a left-button press and paints the arrow to match. A press sets both flags, moves change
 * only pushed_, and a release clears both and emits clicked if it ends inside. Disabling the
 * widget cancels the press, so a later release emits nothing.
 */
#include "popup/ComboArrow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tovalo::popup {
namespace {

constexpr int kArrowHeight = 17;

}  // namespace

ComboArrow::ComboArrow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Picture1"));
  setFocusPolicy(Qt::NoFocus);
}

void ComboArrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  option.rect = QRect(0, 0, width(), kArrowHeight);
  // Drawn inactive only for the control's own disabled state; while its pop-up is open the
  // arrow is merely closed to clicks.
  const bool controlEnabled = parentWidget() == nullptr || parentWidget()->isEnabled();
  // initFrom took the enabled state from the arrow itself, which PopUp disables while its pop-up
  // is open, so it is rebuilt here from the parent's.
  option.state &= ~(QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Raised);
  if (controlEnabled) option.state |= QStyle::State_Enabled;
  option.palette.setCurrentColorGroup(controlEnabled ? QPalette::Active : QPalette::Disabled);
  option.state |= pushed_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
  QStyleOption arrow = option;
  // Leaves 17 - 4 - 4 = 9 pixels of height for the arrow.
  arrow.rect = option.rect.adjusted(3, 4, -3, -4);
  if (pushed_) arrow.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void ComboArrow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = pushed_ = true;
  update();
}

void ComboArrow::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  // Qt keeps sending moves to the pressed widget, so dragging off raises the button and dragging
  // back pushes it again.
  const bool over = rect().contains(event->position().toPoint());
  if (over != pushed_) {
    pushed_ = over;
    update();
  }
}

void ComboArrow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  const bool click = rect().contains(event->position().toPoint());
  // Reset before emitting, since PopUp's slot opens the pop-up and disables this arrow during the
  // signal.
  pressed_ = pushed_ = false;
  update();
  if (click) emit clicked();
}

void ComboArrow::changeEvent(QEvent* event) {
  // A disabled arrow forgets a press in progress, so it never stays drawn pushed.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    pressed_ = pushed_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace tovalo::popup
