#include "client/ui/SysTray.h"

#include <QCursor>
#include <QMenu>
#include <QTextDocument>

#include "common/text/UiText.h"

namespace tovalo::client::ui {

SysTray::SysTray(const QIcon& icon, const QString& description, QObject* parent)
    : QObject(parent), icon_(icon), popup_(std::make_unique<QMenu>("&Popup")) {
  setObjectName("frmSysTray");
  popup_->setObjectName("mnuPopup");
  tray_ = std::make_unique<QSystemTrayIcon>(icon_);
  ToolTip(description);
  connect(tray_.get(), &QSystemTrayIcon::activated, this, &SysTray::OnActivated);
  BuildMenu();
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

SysTray::~SysTray() = default;

void SysTray::ToolTip(const QString& tip) {
  tip_ = text::FromWire(CutToolTip(text::ToWire(tip)));
  tray_->setToolTip(PlainToolTip(tip_));
}

// Qt draws a tip that looks like markup as markup: such a tip goes escaped, as rich text
// that shows it literally.
QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
}

void SysTray::IconHandle(const QIcon& icon) {
  if (icon.cacheKey() == icon_.cacheKey()) return;
  icon_ = icon;
  ++iconUpdates_;
  tray_->setIcon(icon_);
}

int SysTray::AddMenuItem(const QString& caption, const QString& key, bool isDefault) {
  const int index = menu_.AddMenuItem(text::ToWire(caption), text::ToWire(key), isDefault);
  BuildMenu();
  return index;
}

void SysTray::EnableMenuItem(long index, bool state) {
  menu_.EnableMenuItem(index, state);
  BuildMenu();
}

void SysTray::RemoveMenuItem(long index) {
  menu_.RemoveMenuItem(index);
  BuildMenu();
}

void SysTray::DefaultMenuIndex(long index) {
  menu_.DefaultMenuIndex(index);
  BuildMenu();
}

void SysTray::ShowMenu() {
  popup_->popup(QCursor::pos());
  popup_->activateWindow();  // so that a click elsewhere closes it
}

void SysTray::Unload() { tray_->hide(); }

// Qt reports one Trigger per left click (on an XEmbed tray already on the press, which Qt
// does not let us delay to the release) and a Context as the right button goes down. The
// right button's release and pointer moves are never reported: the release is raised at once
// after the press, a move never, and a right double click is not reported as one.
void SysTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      emit SysTrayMouseDown(kLeftButton);
      break;
    case QSystemTrayIcon::Context:
      emit SysTrayMouseDown(kRightButton);
      emit SysTrayMouseUp(kRightButton);
      break;
    case QSystemTrayIcon::DoubleClick:
      emit SysTrayDoubleClick(kLeftButton);
      break;
    default:  // the middle button and the unknown: nothing, as before
      break;
  }
}

// The menu is drawn from the model after every change, so it never shows a stale item.
void SysTray::BuildMenu() {
  // A handler of MenuClick may change the menu while the chosen entry is still being triggered.
  for (QAction* old : popup_->actions()) {
    popup_->removeAction(old);
    old->deleteLater();
  }
  const std::vector<TrayMenuItem>& items = menu_.items();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const TrayMenuItem& item = items[i];
    if (!item.visible) continue;
    if (item.caption == "-") {
      popup_->addSeparator()->setData(i);
      continue;
    }
    QAction* action = popup_->addAction(text::FromWire(item.caption));
    action->setData(i);
    action->setEnabled(item.enabled);
    if (i == menu_.DefaultMenuIndex()) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    const QString key = text::FromWire(item.key);
    connect(action, &QAction::triggered, this, [this, i, key] { emit MenuClick(i, key); });
  }
}

}  // namespace tovalo::client::ui
