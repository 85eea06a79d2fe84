/*
 * Builds the two pop-up menus from short tables of captions and object names. The actions do
 * nothing by themselves: the code that handles them finds each one by its name and connects it, so
 * a renamed item must be renamed there too.
 */
#include "client/ui/MessageMenus.h"

#include <QAction>
#include <QMenu>

namespace tovalo::client::ui {
namespace {

struct Item {
  const char* caption;  // nullptr: a separator
  const char* name;
};

QMenu* MakeMenu(QWidget* parent, const char* name, std::initializer_list<Item> items) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  for (const Item& item : items) {
    QAction* action = item.caption ? menu->addAction(item.caption) : menu->addSeparator();
    if (item.name) action->setObjectName(item.name);
  }
  return menu;
}

}  // namespace

QMenu* MakeInboxMenu(QWidget* parent) {
  // The letter after each ampersand is the item's access key, and no two items of this menu share
  // one.
  return MakeMenu(parent, "mnuInbox",
                  {{"D&isplay Message", "mnuDisplay"},
                   {"&Forward", "mnuForward"},
                   {"Forward to &all", "mnuForwardToAll"},
                   {"&Reply", "mnuReply"},
                   {nullptr, nullptr},
                   {"&Delete Message", "mnuDeleteItem"},
                   {"Delete All &Messages", "mnuDeleteAll"}});
}

QMenu* MakeQueuedMenu(QWidget* parent) {
  return MakeMenu(parent, "mnuQueued",
                  {{"Edit &Time", "mnuTime"},
                   {"Edit &Message", "mnuEditMessage"},
                   {"D&isplay Message", "mnuDisplay2"},
                   {"&Delete Message", "mnuDeleteMessage"}});
}

void PopupCentred(QMenu& menu, const QPoint& globalPos) {
  // The size hint is used because a menu not yet shown has no final size. A menu of 120 by 90 at
  // (500, 400) opens at (440, 355).
  const QSize size = menu.sizeHint();
  menu.popup(globalPos - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace tovalo::client::ui
