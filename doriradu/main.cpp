// tovalo2-doriradu [--headless] [--data-dir DIR] [--init-users LOGIN[=ALIAS],...]
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>

#include "common/platform/MachineNames.h"
#include "common/platform/SingleInstance.h"
#include "common/text/UiText.h"
#include "doriradu/app/CommandLine.h"
#include "doriradu/app/FileLimit.h"
#include "doriradu/app/SignalBridge.h"
#include "doriradu/app/StandardOutput.h"
#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/net/QtHost.h"
#include "tovalo2/BuildSettings.h"

namespace {

using namespace tovalo;
using namespace tovalo::doriradu;

// Starts the server process and keeps it running until a stop is requested. The command line
// becomes StartOptions; Run then settles the data folder, makes sure no other instance uses it,
// and joins a QtHost to a DoriraduCore through callbacks. All handlers are in place before the
// core starts, and from then on the Qt event loop drives everything.
constexpr const char* kProgramName = "tovalo2-doriradu";

QString ResolveDataDir(const QString& option) {
  // The fallback needs a live QCoreApplication. A relative option is resolved against the working
  // directory: "data" started from /srv gives /srv/data.
  const QString dir = option.isEmpty() ? QCoreApplication::applicationDirPath() : option;
  return QDir(dir).absolutePath();
}

int Run(QCoreApplication& app, const StartOptions& options) {
  const QString dataDir = ResolveDataDir(options.dataDir);
  // mkpath also succeeds when the folder already exists, so only a real failure ends here with
  // status 1.
  if (!QDir().mkpath(dataDir)) {
    std::fprintf(stderr, "%s: cannot create the data folder %s\n", kProgramName,
                 qPrintable(dataDir));
    return 1;
  }
  // The lock lives in the data folder itself, so it holds for every user of the machine.
  platform::SingleInstance instance(kProgramName, dataDir);
  if (instance.AnotherInstanceRuns(dataDir)) {
    std::fprintf(stderr, "%s: a Doriradu already runs on %s; this one ends.\n", kProgramName,
                 qPrintable(dataDir));
    // Status 0, so a caller doesn't take a second start for a failure.
    return 0;
  }

  // Declared before the core, which uses it by reference, so it is destroyed after the core.
  QtHost host;
  CoreOptions coreOptions;
  coreOptions.dataDir = QFile::encodeName(dataDir).toStdString();
  coreOptions.headless = options.headless;
  coreOptions.computerName = text::ToWire(platform::ComputerName());
  DoriraduCore core(host, std::move(coreOptions));
  // Filled by position: connected, bytes, bytesWritten, closed. The last two have the same type,
  // so swapping them would still compile.
  host.SetEvents(ListenerKind::Client,
                 {[&core](std::string address, std::string hostName) {
                    return core.OnClientConnected(std::move(address), std::move(hostName));
                  },
                  [&core](ConnectionId id, std::string_view bytes) { core.OnClientBytes(id, bytes); },
                  [&core](ConnectionId id) { core.OnClientBytesWritten(id); },
                  [&core](ConnectionId id) { core.OnClientClosed(id); }});
  // The manager port listens, but no management handler is part of this program yet:
  // its connections are closed at once.
  host.SetLog([&core](std::string_view line) { core.eventLog().LogEvent(line); });
  core.eventLog().setOnLine(WriteEventLine);

  SignalBridge signalBridge;
  bool stopping = false;
  QObject::connect(&signalBridge, &SignalBridge::stopRequested, &app, [&] {
    // A repeated request, such as a second signal during shutdown, must not stop the core twice.
    if (stopping) return;
    stopping = true;
    core.Stop();
    app.quit();
  });
  QObject::connect(&signalBridge, &SignalBridge::reopenLogRequested, &app,
                   [&core] { core.eventLog().ReopenFile(); });

  core.Start(options.initialUsers);
  return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(kProgramName);
  // The length is passed along, so the version text needs no terminating zero.
  QCoreApplication::setApplicationVersion(QString::fromUtf8(build::kVersion.data(),
                                                            build::kVersion.size()));
  // A reader of standard output that went away must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  const StartOptions options = ReadCommandLine(QCoreApplication::arguments());
  RaiseOpenFileLimit();
  return Run(app, options);
}
