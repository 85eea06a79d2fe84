// tovalo2-manager [--help] [--version]
#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "manager/app/CommandLine.h"
#include "manager/app/ManagerApp.h"
#include "tovalo2/BuildSettings.h"

namespace {

void NameTheProgram() {
  QCoreApplication::setApplicationName("tovalo2-manager");
  QCoreApplication::setApplicationVersion(
      QString::fromUtf8(tovalo::build::kVersion.data(), tovalo::build::kVersion.size()));
}

}  // namespace

int main(int argc, char* argv[]) {
  {
    // --help and --version need no display.
    QCoreApplication arguments(argc, argv);
    NameTheProgram();
    tovalo::manager::ReadCommandLine(QCoreApplication::arguments());
  }
  if (!tovalo::manager::DisplayAvailable()) {
    std::fprintf(stderr,
                 "tovalo2-manager: no display to show the window on (DISPLAY is not set)\n");
    return 1;
  }
  QApplication app(argc, argv);
  NameTheProgram();
  app.setQuitOnLastWindowClosed(false);  // the end waits for the upload to leave
  std::signal(SIGPIPE, SIG_IGN);         // a Doriradu gone away is reported by the socket instead
  tovalo::manager::ManagerApp manager;
  QObject::connect(&manager, &tovalo::manager::ManagerApp::Ended, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  manager.Start();
  return app.exec();
}
