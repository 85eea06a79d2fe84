// tovalo2-install: the read-me, the choice of programs, the Doriradu's address, then
// setup.lst for tovalo2-setup, which it starts before it ends.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "common/ini/IniTab.h"
#include "common/platform/MachineNames.h"
#include "common/platform/SettingsStore.h"
#include "install/app/InstallAction.h"
#include "install/app/ProgramStart.h"
#include "install/app/Readme.h"
#include "install/ui/FrmAddr.h"
#include "install/ui/FrmInstOpt.h"
#include "install/ui/FrmInstall.h"

namespace {

using namespace tovalo;
using namespace tovalo::install;

constexpr const char* kProgram = "tovalo2-install";
constexpr const char* kUsage =
    "Usage: tovalo2-install\n"
    "Shows the read-me, asks which Tovalo2 programs to install and where the Doriradu runs,\n"
    "writes setup.lst beside this program and starts tovalo2-setup with it.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n";

// The result of exec() is not looked at: the fields are read back the same way whether the window
// was accepted or dismissed, while it still exists.
ui::AddressAnswer AskAddress(QWidget* parent) {
  ui::FrmAddr window([] { QApplication::beep(); }, parent);
  window.exec();
  return {window.address(), window.port(), window.tlsPort()};
}

void ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, "Tovalo2 Installation", text);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Comes before the display check, so --help and --version also answer on a machine without a
  // display. An empty status means go on.
  if (const auto status = AnswerInfoArguments(argc, argv, kProgram, kUsage)) return *status;
  // Must precede QApplication, whose constructor ends the process when no display can be opened.
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "%s: no display; Install needs windows.\n", kProgram);
    return 1;
  }
  // Set before runInstall below can ask for ProcessIniTab().
  ini::SetProcessIniTabMode(ini::IniTabMode::Install);
  QApplication app(argc, argv);
  // applicationDirPath() needs the application object, so this stays after app.
  const QString sourceDir = QCoreApplication::applicationDirPath();
  platform::SettingsStore store;

  ui::ChoiceServices services;
  services.computerName = [] { return platform::ComputerName(); };
  services.askAddress = AskAddress;
  services.showError = ShowError;
  // Runs only when called; sourceDir is held by copy, and the returned text is empty on success.
  services.runInstall = [sourceDir](const SetupSelection& selection) {
    return RunInstall(ini::ProcessIniTab(), sourceDir, selection, DetachedStarter());
  };
  ui::FrmInstall::Actions actions;
  // store and services are held by reference: they must stay declared before window, so that they
  // outlive it. True only when the choice window ends as accepted.
  actions.chooseAndInstall = [&store, &services](QWidget* parent) {
    ui::FrmInstOpt choice(store, services, parent);
    return choice.exec() == QDialog::Accepted;
  };
  actions.confirmLeave = ui::AskLeave;
  ui::FrmInstall window(LoadReadme(sourceDir), actions);
  window.show();
  return app.exec();
}
