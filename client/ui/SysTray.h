#pragma once
// frmSysTray: the notification-area icon, its tip and its menu, and the mouse on the icon as
// events. The menu's bookkeeping is TrayMenu; this renders it and forwards the clicks. Where
// the desktop has no tray the icon is never shown, and the menu still works for whoever calls.
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

#include "client/core/TrayMenu.h"

class QMenu;

namespace tovalo::client::ui {

inline constexpr int kLeftButton = 1;

// The tip as the platform's tool tip takes it, so that it shows as plain text.
QString PlainToolTip(const QString& text);
inline constexpr int kRightButton = 2;

class SysTray : public QObject {
  Q_OBJECT
 public:
  // The tip starts as the program's description; the icon shows only where a tray exists.
  SysTray(const QIcon& icon, const QString& description, QObject* parent = nullptr);
  ~SysTray() override;

  QString ToolTip() const { return tip_; }
  void ToolTip(const QString& tip);  // cut to 63 characters, up to a NUL
  QIcon IconHandle() const { return icon_; }
  void IconHandle(const QIcon& icon);  // the same icon again changes nothing
  int AddMenuItem(const QString& caption, const QString& key, bool isDefault);
  void EnableMenuItem(long index, bool state);
  void RemoveMenuItem(long index);
  int DefaultMenuIndex() const { return menu_.DefaultMenuIndex(); }
  void DefaultMenuIndex(long index);
  // The menu at the pointer, the default item in bold.
  void ShowMenu();

  // Takes the icon away for good (frmMain really closing).
  void Unload();

  // What the platform reports about the icon, as frmSysTray's events.
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  const TrayMenu& menuModel() const { return menu_; }
  QMenu* popupMenu() const { return popup_.get(); }  // mnuPopup, as last built
  int iconUpdates() const { return iconUpdates_; }   // pictures handed to the platform
  QSystemTrayIcon* trayIcon() const { return tray_.get(); }

 signals:
  void SysTrayMouseDown(int button);
  void SysTrayMouseUp(int button);
  void SysTrayMouseMove();
  void SysTrayDoubleClick(int button);
  void MenuClick(int index, const QString& key);

 private:
  void BuildMenu();

  TrayMenu menu_;
  QString tip_;
  QIcon icon_;
  int iconUpdates_ = 0;
  std::unique_ptr<QMenu> popup_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace tovalo::client::ui
