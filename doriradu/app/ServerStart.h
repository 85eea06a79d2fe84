#pragma once
// The Doriradu's start shared by both programs: data folder, single instance, the core over
// the epoll adapter, signals and the event loop. The windowed program adds its windows
// through a hook; the service program has none and links no windowing library.
#include <functional>
#include <vector>

#include "doriradu/app/CommandLine.h"
#include "doriradu/core/DoriraduCore.h"

class QCoreApplication;

namespace tovalo::doriradu {

// Shows the windows around the core's start and runs the event loop; returns its exit code.
using WindowedRun = std::function<int(DoriraduCore&, std::vector<InitialUser>)>;

// Runs the server until it is stopped; without windows every event line also goes to
// standard output. Returns the process's exit code.
int RunServer(QCoreApplication& app, const StartOptions& options, const WindowedRun& windows);

// The application's name and version, the ignored SIGPIPE and the open-file limit, then the
// command line read; what both programs do before their application object is used.
StartOptions PrepareServerStart(const char* programName);

}  // namespace tovalo::doriradu
