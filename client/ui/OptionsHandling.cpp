// frmMain's answers to the user in the options panel.
#include <QPushButton>
#include <QToolButton>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "client/ui/OptionsPanel.h"
#include "common/text/UiText.h"

#include <QTimer>

namespace tovalo::client::ui {

void ClientWindows::ConnectOptions() {
  OptionsPanel* panel = main_->optionsPanel();
  connect(main_->optionsButton(), &QToolButton::clicked, this, &ClientWindows::ToggleOptionsPanel);
  connect(panel, &OptionsPanel::applyClicked, this, [this] {
    core_.ApplyBannerOptions(main_->optionsPanel()->Chosen());
    main_->SetOptionsPanelShown(false);
  });
  // The options in force stay; the panel shows them again when it next opens.
  connect(panel, &OptionsPanel::cancelClicked, this,
          [this] { main_->SetOptionsPanelShown(false); });
  connect(panel, &OptionsPanel::settingsClicked, this, [this] {
    const int answer = hooks_.ask(MessageBoxRequest{
        "These options are for administrators only. Are you sure that you want to continue?", true,
        "Continue?", true, false});
    if (answer != kAnswerNo) ShowOptions(true);
  });
  connect(panel, &OptionsPanel::changePasswordClicked, this, &ClientWindows::ChangePassword);
  // The sample scrolls while the window is expanded.
  connect(main_.get(), &MainWindow::expandedChanged, panel, &OptionsPanel::RunSample);
  connect(main_.get(), &MainWindow::expandedChanged, this, [this](bool expanded) {
    // A collapse that was under way when Command8 was pressed forgets it.
    const bool open = expanded && openPanelWhenExpanded_;
    openPanelWhenExpanded_ = false;
    if (!open) return;
    ShowOptionsInForce();
    main_->SetOptionsPanelShown(true);
  });
}

// Command8: an opening panel shows the options in force.
void ClientWindows::ToggleOptionsPanel() {
  OptionsPanel* panel = main_->optionsPanel();
  if (!panel->isHidden()) {
    main_->SetOptionsPanelShown(false);
    return;
  }
  // The panel lives in the lower part: a collapsed window expands first, then shows it.
  if (main_->IsCollapsed() || main_->moving()) {
    openPanelWhenExpanded_ = true;
    main_->Expand();
    return;
  }
  ShowOptionsInForce();
  main_->SetOptionsPanelShown(true);
}

void ClientWindows::ShowOptionsInForce() {
  panelLoaded_ = core_.state().banner;
  panelLoadedBeep_ = core_.state().globalBeep;
  main_->optionsPanel()->Load(panelLoaded_, panelLoadedBeep_);
}

// Command10: the dialog checks its boxes, the core what the Doriradu can take; the answer
// comes back as "passwordchanged" or "passwordrefused".
void ClientWindows::ChangePassword() {
  const auto answer = hooks_.askPasswordChange();
  if (!answer) return;
  const std::string refusal =
      core_.ChangePassword(text::ToWire(answer->first), text::ToWire(answer->second));
  if (!refusal.empty())
    hooks_.ask(MessageBoxRequest{text::FromWire(refusal), false, "Change Password", true, false});
}

void ClientWindows::OnPasswordChangeAnswer(bool changed, const std::string& reason) {
  const QString text = changed ? QString("Your Tovalo2 password has been changed.")
                               : "Your Tovalo2 password was not changed: " + text::FromWire(reason);
  QTimer::singleShot(0, this, [this, text] {
    hooks_.ask(MessageBoxRequest{text, false, "Change Password", true, false});
  });
}

}  // namespace tovalo::client::ui
