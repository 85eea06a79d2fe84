/*
 * Shows the start-up's splash, message box and dialogs as real widgets. The splash sits in a
 * QPointer that turns null once the window deletes itself, so its users test it first and
 * CloseSplash may run again from the destructor.
 */
#include "client/app/WidgetStartupUi.h"

#include <QCoreApplication>

#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "common/platform/MachineNames.h"

namespace tovalo::client::app {

WidgetStartupUi::~WidgetStartupUi() { CloseSplash(); }

void WidgetStartupUi::ShowSplash() {
  if (!splash_) splash_ = new ui::SplashWindow;
  splash_->show();
  ui::SetTopmost(*splash_, true);
  // The application's main loop is not running yet, so pending events are handled here to get the
  // splash drawn.
  QCoreApplication::processEvents();
}

bool WidgetStartupUi::SplashVisible() const { return splash_ && splash_->isVisible(); }

void WidgetStartupUi::SetSplashTopmost(bool topmost) {
  if (splash_) ui::SetTopmost(*splash_, topmost);
}

void WidgetStartupUi::CloseSplash() {
  if (splash_) splash_->close();
}

int WidgetStartupUi::ShowMessageBox(const ui::MessageBoxRequest& request) {
  return ui::ShowMessageBox(request);
}

void WidgetStartupUi::RunOptionsDialog(ui::OptionsDialog& dialog) { dialog.exec(); }

void WidgetStartupUi::RunLoginDialog(ui::LoginDialog& dialog) { dialog.exec(); }

SystemNames MachineSystemNames() {
  return SystemNames{&platform::UserName, &platform::ComputerName};
}

}  // namespace tovalo::client::app
