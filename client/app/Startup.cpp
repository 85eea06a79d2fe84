#include "client/app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "client/app/Reviver.h"
#include "client/core/Appearance.h"
#include "client/core/ClientCore.h"
#include "client/core/ServerAddress.h"
#include "client/core/Switches.h"
#include "client/net/SocketHost.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/MessageBox.h"
#include "client/ui/SplashWindow.h"
#include "common/platform/MachineNames.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/SingleInstance.h"
#include "common/platform/Tone.h"
#include "common/text/UiText.h"

namespace tovalo::client::app {
namespace {

using platform::SettingsStore;

// The store's folder stands for the user: one client per user (and per test folder).
QString InstanceFolder(const SettingsStore& store) {
  return QFileInfo(store.FilePath()).absolutePath();
}

// Step 8: with no Doriradu address yet, the user enters one, or the program ends.
bool FirstRun(SettingsStore& store, QString& serverName, std::uint16_t& port, ui::SplashWindow* splash) {
  if (!serverName.isEmpty()) return true;
  if (splash) ui::SetTopmost(*splash, false);
  ui::ShowMessageBox(ui::MessageBoxRequest{
      "Tovalo2 has not been run on this machine before. You need to set up your Server options "
      "now. Press OK to enter the Tovalo2 options window.",
      false, "Tovalo2", false, false});
  ui::OptionsDialog::Hooks hooks;
  hooks.apply = [&](const QString& name, std::uint16_t newPort) {
    serverName = name;
    port = newPort;
  };
  ui::OptionsDialog options(store, serverName, port, false, std::move(hooks));
  options.exec();
  if (splash && splash->isVisible()) ui::SetTopmost(*splash, true);
  return !serverName.isEmpty();
}

// Step 9: the login name, from the system or (with "-log") from the store and the dialog.
QString LoginName(SettingsStore& store, const Switches& switches, QPointer<ui::SplashWindow>& splash) {
  QString name;
  if (switches.log) {
    if (splash) splash->close();
    name = store.Read(platform::kClientSection, platform::kLoginNameKey, "");
    if (ShowLoginDialog(switches, text::ToWire(name))) {
      ui::LoginDialog dialog(store, name);
      dialog.exec();
      if (dialog.confirmed()) name = dialog.name();
    }
  } else {
    name = platform::UserName();
    if (name.isEmpty() || name.front() == QChar(0)) name = "Me";
  }
  return text::FromWire(CleanLoginName(text::ToWire(name)));
}

}  // namespace

int RunClient(QApplication& application, const QStringList& arguments) {
  application.setQuitOnLastWindowClosed(false);
  std::vector<std::string> args;
  for (const QString& a : arguments) args.push_back(a.toStdString());
  const Switches switches = ParseSwitches(JoinCommandLine(args));
  SettingsStore store;

  // 1. One client per user: a second one ends at once, silently.
  platform::SingleInstance instance("tovalo2");
  if (instance.AnotherInstanceRuns(InstanceFolder(store))) return 0;

  // 2. The skin file beside the program.
  const QString programFolder = QCoreApplication::applicationDirPath();
  ui::SetAppearance(LoadAppearance(QFile::encodeName(QDir(programFolder).filePath("interface.ini")).toStdString()));

  // 4, 5. The splash, above everything, unless "-nosplash".
  QPointer<ui::SplashWindow> splash;
  if (!switches.noSplash) {
    splash = new ui::SplashWindow;
    splash->show();
    ui::SetTopmost(*splash, true);
  }
  QCoreApplication::processEvents();

  // 7. The Doriradu's address; a stored port that is no port gives the default.
  QString serverName = store.Read(platform::kServerSection, platform::kServerNameKey, "");
  const std::optional<std::uint16_t> storedPort =
      ParsePort(store.Read(platform::kServerSection, platform::kServerPortKey, "5124").trimmed().toStdString());
  std::uint16_t port = storedPort.value_or(kDefaultServerPort);

  // 8. First run.
  if (!FirstRun(store, serverName, port, splash)) {
    if (splash) splash->close();
    return 0;
  }

  // 9 to 11. Who logs in from where.
  ClientConfig config;
  config.serverName = text::ToWire(serverName);
  config.serverPort = port;
  config.loginName = text::ToWire(LoginName(store, switches, splash));
  config.workstationName = text::ToWire(platform::ComputerName());
  config.switches = switches;
  config.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();

  // 6. The core with its connection, the main window (hidden) and the parked banner strip.
  platform::BellTone tone([] { QApplication::beep(); });
  SocketHost host(tone);
  ClientCore core(host, config);
  ui::ClientWindows::Hooks hooks;
  hooks.exitProgram = [&application] {
    QTimer::singleShot(0, &application, [&application] { application.exit(0); });
  };
  if (arguments.contains("--verbose")) {
    hooks.trace = [](const QString& line) {
      std::fprintf(stdout, "%s\n", qPrintable(line));
      std::fflush(stdout);
    };
  }
  const QString lockFile = instance.LockFilePath(InstanceFolder(store));
  hooks.startReviver = [programFolder, lockFile, arguments] {
    StartReviver(programFolder, lockFile, QCoreApplication::applicationFilePath(), arguments);
  };
  ui::ClientWindows windows(core, store, std::move(hooks));
  host.setCore(&core);
  host.setStatusSink([&windows](const std::string& text, bool statusColour) {
    windows.StartStatusText(text, statusColour);
  });
  core.setEvents(&windows);
  windows.bannerWindow().show();  // parked beyond the right edge

  // 10. The caption and the tray tip.
  windows.OnCaptionChanged(core.caption());

  // 12, 13. Connect; the splash goes.
  core.Start();
  if (splash) splash->close();
  const int status = application.exec();
  host.setCore(nullptr);
  return status;
}

}  // namespace tovalo::client::app
