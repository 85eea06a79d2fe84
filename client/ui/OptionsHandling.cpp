// frmMain's answers to the user in the options panel.
#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"

namespace tovalo::client::ui {

void ClientWindows::ConnectOptions() {}

}  // namespace tovalo::client::ui
