// frmMain's answers to the user in the lists of people, the message entry and Send.
#include <QListWidget>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {

void ClientWindows::ConnectCompose() {
  ComposePanel* compose = main_->compose();
  connect(compose, &ComposePanel::currentListChanged, this,
          [this](bool personal) { core_.SetCurrentList(personal); });
}

void ClientWindows::OnShowPersonalList() { main_->compose()->ShowPersonalList(); }

void ClientWindows::OnShowFullList() { main_->compose()->ShowFullList(); }

void ClientWindows::OnEntryText(const std::string& text) {
  main_->compose()->SetEntryText(text::FromWire(text));
}

void ClientWindows::OnEntrySelectAll() { main_->compose()->SelectAllText(); }

void ClientWindows::OnHistoryAppended(const std::string& text) {
  main_->compose()->AppendHistory(text::FromWire(text));
}

void ClientWindows::OnExpandMainWindow() { main_->Expand(); }

}  // namespace tovalo::client::ui
