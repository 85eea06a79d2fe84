#pragma once
// The pop-up menus of the inbox (mnuInbox) and of the queued list (mnuQueued). Each item
// is a QAction named as the menu's control.
#include <QPoint>

class QMenu;
class QWidget;

namespace tovalo::client::ui {

QMenu* MakeInboxMenu(QWidget* parent);
QMenu* MakeQueuedMenu(QWidget* parent);
// Shows the menu centred on the pointer, without waiting for the choice.
void PopupCentred(QMenu& menu, const QPoint& globalPos);

}  // namespace tovalo::client::ui
