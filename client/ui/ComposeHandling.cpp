// frmMain's answers to the user in the lists of people, the message entry and Send.
#include <QMenu>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "client/ui/MessageMenus.h"  // PopupCentred
#include "common/text/UiText.h"

namespace tovalo::client::ui {

// Links the panel's signals to the core and to the completion. Names and texts enter the core as
// wire strings through ToWire and come back through FromWire. The handlers read the panel when a
// signal fires, so they act on what it holds at that moment.
void ClientWindows::ConnectCompose() {
  ComposePanel* compose = main_->compose();
  connect(compose, &ComposePanel::currentListChanged, this,
          [this](bool personal) { core_.SetCurrentList(personal); });
  connect(compose, &ComposePanel::checkChanged, this,
          [this](bool personal, const QString& name, bool checked) {
            core_.SetChecked(personal, text::ToWire(name), checked);
          });
  connect(compose, &ComposePanel::allClicked, this, [this] { core_.PressAll(); });
  connect(compose, &ComposePanel::noneClicked, this, [this] { core_.PressNone(); });
  connect(compose, &ComposePanel::sendClicked, this, [this, compose] {
    if (Carried(compose->entryText())) core_.Send(text::ToWire(compose->entryText()));
  });

  // The signal comes before the key takes effect, so the text read here is the one before the
  // deletion. If it is already empty, the key changes nothing and no entryEdited follows.
  connect(compose, &ComposePanel::entryDeletePressed, this,
          [this, compose] { completion_.DeletePressed(compose->entryText().isEmpty()); });
  connect(compose, &ComposePanel::entryEdited, this,
          [this, compose](const QString& text, int caret) {
            const std::string typed = text::ToWire(text);
            // Called on every edit, even when the result is dropped below, so the completion keeps
            // up with the text. The caret is counted in the entry's characters but used as a
            // position in the wire string, which is right only while both have the same length.
            const std::optional<Completion> completed =
                completion_.TextChanged(typed, static_cast<std::size_t>(caret), core_.history());
            // Characters the entry holds in two places (outside Windows-1252) would shift
            // the caret: no completion then.
            if (!completed || typed.size() != static_cast<std::size_t>(text.size())) return;
            compose->ShowCompletion(text::FromWire(completed->text),
                                    static_cast<int>(completed->selectFrom));
          });

  connect(compose, &ComposePanel::listMenuRequested, this,
          [this, compose](bool personal, const QString& name, const QPoint& at) {
            // The personal list has a menu only over a person; for the full list the core decides
            // whether the name can be added.
            if (personal) {
              if (!name.isEmpty()) PopupCentred(*compose->personalListMenu(), at);
            } else if (core_.CanAddPersonal(text::ToWire(name))) {
              PopupCentred(*compose->fullListMenu(), at);
            }
          });
  // The menu entries carry no name. It is read from the list's selection, which the right click
  // has set before the menu opened.
  connect(compose, &ComposePanel::addPersonalClicked, this,
          [this, compose] { core_.AddPersonal(text::ToWire(compose->selectedName(false))); });
  connect(compose, &ComposePanel::removePersonalClicked, this,
          [this, compose] { core_.RemovePersonal(text::ToWire(compose->selectedName(true))); });
}

// What Windows-1252 cannot carry would go out as "?": refused with a box that names it,
// the text left where it was typed.
bool ClientWindows::Carried(const QString& typed) {
  const QString refusal = text::NotCarriedMessage(typed);
  if (refusal.isEmpty()) return true;
  hooks_.ask(MessageBoxRequest{refusal, false, "Tovalo2", true, false});
  return false;
}

// Bringing a list to the front toggles the radio buttons, so the core hears of its own request
// through SetCurrentList. If the list is already in front, nothing is emitted.
void ClientWindows::OnShowPersonalList() { main_->compose()->ShowPersonalList(); }

void ClientWindows::OnShowFullList() { main_->compose()->ShowFullList(); }

// Text set by the core does not count as the user's edit, so it starts no completion.
void ClientWindows::OnEntryText(const std::string& text) {
  main_->compose()->SetEntryText(text::FromWire(text));
}

void ClientWindows::OnEntrySelectAll() { main_->compose()->SelectAllText(); }

void ClientWindows::OnHistoryAppended(const std::string& text) {
  main_->compose()->AppendHistory(text::FromWire(text));
}

void ClientWindows::OnExpandMainWindow() { main_->Expand(); }

}  // namespace tovalo::client::ui
