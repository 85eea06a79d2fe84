// frmMain's answers to the user in the options panel.
#include <QPushButton>
#include <QToolButton>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "client/ui/OptionsPanel.h"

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

}  // namespace tovalo::client::ui
