#pragma once
// What the start-up shows: the splash, the message box and the two dialogs. The windows
// implement it; tests give a scripted one.
#include <QString>

#include <functional>

#include "client/ui/MessageBox.h"

namespace tovalo::client::ui {
class LoginDialog;
class OptionsDialog;
}  // namespace tovalo::client::ui

namespace tovalo::client::app {

class StartupUi {
 public:
  virtual ~StartupUi() = default;
  virtual void ShowSplash() = 0;  // modeless and topmost
  virtual bool SplashVisible() const = 0;
  virtual void SetSplashTopmost(bool topmost) = 0;
  virtual void CloseSplash() = 0;
  virtual int ShowMessageBox(const ui::MessageBoxRequest& request) = 0;
  // Modal runs of dialogs the start-up prepared; they do their own saving.
  virtual void RunOptionsDialog(ui::OptionsDialog& dialog) = 0;
  virtual void RunLoginDialog(ui::LoginDialog& dialog) = 0;
};

// What the system says about who and where: the user's name and the computer's name.
struct SystemNames {
  std::function<QString()> userName;
  std::function<QString()> computerName;
};

}  // namespace tovalo::client::app
