#pragma once
// The start-up's windows: frmSplash, the message box, frmOptions and frmLogin, modal.
#include <QPointer>

#include "client/app/StartupUi.h"
#include "client/ui/SplashWindow.h"

namespace tovalo::client::app {

class WidgetStartupUi : public StartupUi {
 public:
  ~WidgetStartupUi() override;
  void ShowSplash() override;
  bool SplashVisible() const override;
  void SetSplashTopmost(bool topmost) override;
  void CloseSplash() override;
  int ShowMessageBox(const ui::MessageBoxRequest& request) override;
  void RunOptionsDialog(ui::OptionsDialog& dialog) override;
  void RunLoginDialog(ui::LoginDialog& dialog) override;

 private:
  QPointer<ui::SplashWindow> splash_;  // deletes itself on close
};

// The names this machine gives.
SystemNames MachineSystemNames();

}  // namespace tovalo::client::app
