// tovalo2 [-nosplash] [-log] [-logshow] [-logreg] [-hide] [-inkeep] [--help] [--version]
#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "client/app/CommandLine.h"
#include "client/app/Startup.h"
#include "tovalo2/BuildSettings.h"

int main(int argc, char* argv[]) {
  using namespace tovalo::client::app;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const std::optional<int> status = AnswerInformationSwitches(arguments)) return *status;
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "%s: no display to show the client on (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                 kProgramName);
    return 1;
  }
  // A closed standard output (a parent that went away) must not end the client.
  std::signal(SIGPIPE, SIG_IGN);
  QApplication application(argc, argv);
  application.setApplicationName("Tovalo2");
  application.setApplicationVersion(
      QString::fromLatin1(tovalo::build::kVersion.data(), tovalo::build::kVersion.size()));
  return RunClient(application, application.arguments().mid(1));
}
