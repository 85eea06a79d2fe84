#include "client/app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "client/app/Reviver.h"
#include "client/app/SessionEnd.h"
#include "client/app/StartupSteps.h"
#include "client/app/WidgetStartupUi.h"
#include "client/core/Appearance.h"
#include "client/core/ClientCore.h"
#include "client/core/Switches.h"
#include "client/net/SocketHost.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/MessageBox.h"
#include "common/platform/ServerTrust.h"
#include "client/ui/SysTray.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/SingleInstance.h"
#include "common/platform/AudioTone.h"
#include "common/platform/TokenStore.h"
#include "common/text/UiText.h"

namespace tovalo::client::app {
namespace {

using platform::SettingsStore;

// The store's folder stands for the user: one client per user (and per test folder).
QString InstanceFolder(const SettingsStore& store) {
  return QFileInfo(store.FilePath()).absolutePath();
}

// The first delay of the automatic reconnection; a site may set it (1 ms to 60 s).
std::chrono::milliseconds RetryDelay(const SettingsStore& store) {
  const int ms = store.ReadNumber(platform::kClientSection, "RetryDelay", 2000);
  return std::chrono::milliseconds(ms >= 1 && ms <= 60'000 ? ms : 2000);
}

// Runs the loop until no connection is closing any more (the host bounds that).
void WaitUntilClosed(SocketHost& host) {
  QEventLoop loop;
  bool closed = false;
  host.WhenClosed([&] {
    closed = true;
    loop.quit();
  });
  // A quit meanwhile ends this loop too; the host's bound ends the wait.
  while (!closed) loop.exec();
}

}  // namespace

// The client core's keeper over the platform's token store.
class StoredTokens : public TokenKeeper {
 public:
  std::string Load(const std::string& server, const std::string& login) override {
    return store_.Load(server, login);
  }
  void Save(const std::string& server, const std::string& login,
            const std::string& token) override {
    store_.Save(server, login, token);
  }
  void Forget(const std::string& server, const std::string& login) override {
    store_.Forget(server, login);
  }

 private:
  platform::TokenStore store_;
};

int RunClient(QApplication& application, const QStringList& arguments) {
  WidgetStartupUi startupUi;
  return RunClient(application, arguments, startupUi, MachineSystemNames());
}

int RunClient(QApplication& application, const QStringList& arguments, StartupUi& startupUi,
              const SystemNames& names) {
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
  ui::SetAppearance(LoadAppearance(
      QFile::encodeName(QDir(programFolder).filePath("interface.ini")).toStdString()));

  // The tray icon first, so that the program can be found while its first dialogs ask.
  auto tray = std::make_unique<ui::SysTray>(ui::ProgramIcon(), "Tovalo2", &application);

  // 4, 5, 7 to 9, 11: the splash, the address, the first run, who logs in from where.
  const StartupOutcome start = RunStartupSteps(startupUi, store, switches, names);
  if (!start.proceed) {
    startupUi.CloseSplash();
    return 0;
  }
  ClientConfig config;
  config.serverName = text::ToWire(start.serverName);
  config.serverPort = start.serverPort;
  config.loginName = text::ToWire(start.loginName);
  config.workstationName = text::ToWire(start.workstationName);
  config.switches = switches;
  config.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  config.retryDelay = RetryDelay(store);

  // 6. The core with its connection, the main window (hidden) and the parked banner strip.
  platform::AudioTone tone([] { QApplication::beep(); });
  SocketHost host(tone);
  ClientCore core(host, config);
  StoredTokens tokens;
  core.setTokenKeeper(&tokens);
  ui::ClientWindows::Hooks hooks;
  // The windows are gone already; the last record still has its few seconds to go out.
  // Never ends a later run in the same process (tests run the client several times).
  auto running = std::make_shared<bool>(true);
  hooks.exitProgram = [&application, &host, running] {
    host.WhenClosed([&application, running] {
      QTimer::singleShot(0, &application, [&application, running] {
        if (*running) application.exit(0);
      });
    });
  };
  if (arguments.contains("--verbose")) {
    hooks.trace = [](const QString& line) {
      std::fprintf(stdout, "%s\n", qPrintable(line));
      std::fflush(stdout);
    };
  }
  hooks.setTls = [&host](bool tls) { host.setTls(tls); };
  const QString lockFile = instance.LockFilePath(InstanceFolder(store));
  hooks.startReviver = [programFolder, lockFile, arguments] {
    StartReviver(programFolder, lockFile, QCoreApplication::applicationFilePath(), arguments);
  };
  hooks.tray = tray.release();  // the main window owns it from here
  ui::ClientWindows windows(core, store, std::move(hooks));
  host.setTls(start.tls);
  host.setTrust(
      platform::StoreTrustHooks(store, [&windows](const QString& caption, const QString& text) {
        return windows.AskTrust(caption, text);
      }));
  host.setCore(&core);
  host.setStatusSink([&windows](const std::string& text, bool statusColour) {
    windows.StartStatusText(text, statusColour);
  });
  core.setEvents(&windows);
  if (windows.bannersPlaceable()) windows.bannerWindow().show();  // parked beyond the right edge

  // 10. The caption and the tray tip.
  windows.OnCaptionChanged(core.caption());

  // The session's end and the signals that stop a process run the closing sequence.
  SessionEnd sessionEnd(application);
  QObject::connect(&sessionEnd, &SessionEnd::ended, &sessionEnd, [&core] { core.ExitClient(); });

  // 12, 13. Connect; the splash goes.
  core.Start();
  startupUi.CloseSplash();
  const int status = application.exec();
  *running = false;
  // Something else ended the loop (the session manager's quit): the lists still go out.
  if (!core.exiting()) core.ExitClient();
  WaitUntilClosed(host);
  host.setCore(nullptr);
  return status;
}

}  // namespace tovalo::client::app
