// frmMain's answers to its tray icon: the left and right clicks and the four menu items.
#include <QTimer>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/SplashWindow.h"
#include "client/ui/SysTray.h"
#include "client/ui/WindowPlace.h"

namespace tovalo::client::ui {

void ClientWindows::ConnectTray() {
  main_->SetTrayAvailable(core_.config().trayAvailable);
  SysTray* tray = main_->sysTray();
  connect(tray, &SysTray::SysTrayMouseDown, this, &ClientWindows::OnSysTrayMouseDown);
  connect(tray, &SysTray::MenuClick, this, &ClientWindows::OnMenuClick);
}

// A minimised window still counts as visible in Qt, so it is tested separately and gets restored,
// not hidden. releaseTopmost matters only on the showing branch.
void ClientWindows::ToggleMainWindow(bool releaseTopmost) {
  if (main_->isVisible() && !main_->isMinimized()) {
    main_->hide();
    return;
  }
  place_->Show(true);
  if (releaseTopmost) SetTopmost(*main_, false);
}

void ClientWindows::OnSysTrayMouseDown(int button) {
  if (button == kRightButton) {
    main_->sysTray()->ShowMenu();
    return;
  }
  if (button != kLeftButton) return;
  // The reconnect dialog may be on its way in or out: a click then does no harm.
  try {
    // While the reconnect dialog exists it takes the click: it comes to the front and the main
    // window stays as it is.
    if (connect_) {
      connect_->raise();
      connect_->activateWindow();
      return;
    }
    // Without a connection a left click does nothing. The "showhide" menu item has no such
    // condition.
    if (core_.state().connected) ToggleMainWindow(false);
  } catch (...) {
  }
}

void ClientWindows::OnMenuClick(int /*index*/, const QString& key) {
  const QString k = key.toLower();
  if (k == "exit") {
    const int answer = hooks_.ask(MessageBoxRequest{"Are you sure that you wish to exit Tovalo2?",
                                                    true, "Exit?", true, false});
    // Only kAnswerNo keeps the client running; any other answer exits.
    if (answer != kAnswerNo) core_.ExitClient();
  } else if (k == "showhide") {
    ToggleMainWindow(true);
  } else if (k == "about") {
    // An about window that is still there is shown again, so repeated clicks do not pile up
    // copies. Qt destroys it when it is closed.
    if (!about_) {
      about_ = new SplashWindow;
      about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    SetTopmost(*about_, true);
    about_->raise();
  }
}

QWidget* ClientWindows::aboutWindow() const { return about_.data(); }

}  // namespace tovalo::client::ui
