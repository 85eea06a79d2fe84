// frmMain's answers to the user in the lists of people, the message entry and Send.
#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"

namespace tovalo::client::ui {

void ClientWindows::ConnectCompose() {}

}  // namespace tovalo::client::ui
