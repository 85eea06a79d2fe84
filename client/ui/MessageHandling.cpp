// frmMain's answers to the user in the inbox, the queued list and Send Later.
#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"

namespace tovalo::client::ui {

void ClientWindows::ConnectMessages() {}

}  // namespace tovalo::client::ui
