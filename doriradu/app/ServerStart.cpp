#include "doriradu/app/ServerStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <csignal>
#include <cstdio>

#include "common/platform/MachineNames.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/SingleInstance.h"
#include "common/text/UiText.h"
#include "doriradu/app/CommandLine.h"
#include "doriradu/app/EncryptedPorts.h"
#include "common/platform/FileLimit.h"
#include "doriradu/app/SetManagerPassword.h"
#include "doriradu/app/SignalBridge.h"
#include "doriradu/app/StandardOutput.h"
#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/core/Management.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/net/EpollHost.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu {
namespace {

// Both programs take the same lock, so one Doriradu runs per data folder whichever starts.
constexpr const char* kInstanceName = "tovalo2-doriradu";

QString ResolveDataDir(const QString& option) {
  const QString dir = option.isEmpty() ? QCoreApplication::applicationDirPath() : option;
  return QDir(dir).absolutePath();
}

// Headless, the per-user store still learns a new manager port; a port-in-use message is
// logged by the core itself. The windows put their own hooks in place.
void BindHeadlessManagement(DoriraduCore& core) {
  ManagementHooks hooks;
  hooks.storeManagerPort = [&core](std::uint16_t port) {
    // Under the service's hardening the store may be out of reach: the port still changed.
    platform::SettingsStore store;
    if (!store.WriteNumber(platform::kServerSection, platform::kServerManagerPortKey, port))
      core.eventLog().LogEvent("Could not store the manager port in " +
                               text::ToWire(store.FilePath()));
  };
  core.management().setHooks(std::move(hooks));
}

ConnectionEvents ClientEvents(DoriraduCore& core, bool encrypted) {
  return {[&core, encrypted](std::string address, std::string hostName) {
            return core.OnClientConnected(std::move(address), std::move(hostName), encrypted);
          },
          [&core](ConnectionId id, std::string_view bytes) { core.OnClientBytes(id, bytes); },
          [&core](ConnectionId id) { core.OnClientBytesWritten(id); },
          [&core](ConnectionId id) { core.OnClientClosed(id); }};
}

ConnectionEvents ManagerEvents(DoriraduCore& core, bool encrypted) {
  return {
      [&core, encrypted](std::string address, std::string hostName) {
        return core.management().OnConnected(std::move(address), std::move(hostName), encrypted);
      },
      [&core](ConnectionId id, std::string_view bytes) { core.management().OnBytes(id, bytes); },
      [&core](ConnectionId id) { core.management().OnBytesWritten(id); },
      [&core](ConnectionId id) { core.management().OnClosed(id); }};
}

}  // namespace

int RunServer(QCoreApplication& app, const StartOptions& options, const WindowedRun& windows) {
  const QByteArray programName = QCoreApplication::applicationName().toLocal8Bit();
  const char* program = programName.constData();
  const QString dataDir = ResolveDataDir(options.dataDir);
  if (!QDir().mkpath(dataDir)) {
    std::fprintf(stderr, "%s: cannot create the data folder %s\n", program, qPrintable(dataDir));
    return 1;
  }
  if (options.setManagerPassword) return SetManagerPasswordFromInput(dataDir, program);
  if (options.printFingerprint) return PrintFingerprint(dataDir, platform::ComputerName(), program);
  // The lock lives in the data folder itself, so it holds for every user of the machine.
  platform::SingleInstance instance(kInstanceName, dataDir);
  if (instance.AnotherInstanceRuns(dataDir)) {
    std::fprintf(stderr, "%s: a Doriradu already runs on %s; this one ends.\n", program,
                 qPrintable(dataDir));
    return 0;
  }

  EpollHost host;
  if (!options.managerAddress.isEmpty()) {
    host.SetListenAddress(ListenerKind::Manager, QHostAddress(options.managerAddress));
    host.SetListenAddress(ListenerKind::ManagerTls, QHostAddress(options.managerAddress));
  }
  EncryptedPortsStart tls = LoadEncryptedPorts(dataDir, platform::ComputerName());
  host.SetTlsContext(tls.context);
  // Password checks and hashes run on worker threads; their answers come back as events.
  WorkerPasswordChecker passwordChecker([&host](std::function<void()> task) {
    QMetaObject::invokeMethod(&host, std::move(task), Qt::QueuedConnection);
  });
  CoreOptions coreOptions;
  coreOptions.passwordChecker = &passwordChecker;
  coreOptions.dataDir = QFile::encodeName(dataDir).toStdString();
  coreOptions.headless = !windows;
  coreOptions.computerName = text::ToWire(platform::ComputerName());
  coreOptions.encryptedPorts = tls.context != nullptr;
  if (tls.context) coreOptions.fingerprint = tls.context->fingerprint();
  coreOptions.startLines = std::move(tls.lines);
  DoriraduCore core(host, std::move(coreOptions));
  host.SetEvents(ListenerKind::Client, ClientEvents(core, false));
  host.SetEvents(ListenerKind::Manager, ManagerEvents(core, false));
  host.SetEvents(ListenerKind::ClientTls, ClientEvents(core, true));
  host.SetEvents(ListenerKind::ManagerTls, ManagerEvents(core, true));
  host.SetLog([&core](std::string_view line) { core.eventLog().LogEvent(line); });
  host.SetPeerLog([&core](std::string_view address, std::string_view line) {
    core.LogFromPeer(address, line);
  });
  // Without windows, standard output is where the operator reads the events.
  if (!windows) {
    PrepareEventOutput();
    core.eventLog().setOnLine(WriteEventLine);
    core.eventLog().setOnFlush(FlushEventLines);
  }
  // What a pass of the event loop logs reaches Doriradu.log in one append at its end.
  host.SetPassHooks([&core] { core.eventLog().BeginBatch(); },
                    [&core] { core.eventLog().EndBatch(); });
  BindHeadlessManagement(core);

  SignalBridge signalBridge;
  bool stopping = false;
  QObject::connect(&signalBridge, &SignalBridge::stopRequested, &app, [&] {
    if (stopping) return;
    stopping = true;
    core.Stop();
    app.quit();
  });
  QObject::connect(&signalBridge, &SignalBridge::reopenLogRequested, &app, [&] {
    core.eventLog().ReopenFile();
    ReloadEncryptedPorts(dataDir, host, core);
  });

  if (windows) return windows(core, options.initialUsers);
  core.Start(options.initialUsers);
  return app.exec();
}

StartOptions PrepareServerStart(const char* programName) {
  QCoreApplication::setApplicationName(programName);
  QCoreApplication::setApplicationVersion(
      QString::fromUtf8(build::kVersion.data(), build::kVersion.size()));
  // A reader of standard output that went away must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  const StartOptions options = ReadCommandLine(QCoreApplication::arguments());
  platform::RaiseOpenFileLimit();
  return options;
}

}  // namespace tovalo::doriradu
