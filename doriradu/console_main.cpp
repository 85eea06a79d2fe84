// tovalo2-doriradu [--headless] [--data-dir DIR] [--init-users LOGIN[=ALIAS],...]
//                  [--manager-address ADDR] [--set-manager-password] [--print-fingerprint]
// The Doriradu with its operator's windows; without a display or with --headless it runs
// as tovalo2-doriradud does.
#include <QApplication>
#include <QCoreApplication>

#include <cstring>
#include <memory>

#include "doriradu/app/ServerStart.h"
#include "doriradu/ui/WindowedStart.h"

namespace {

// Decided before the application object exists, as that is what windows need.
bool WindowsWanted(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0 ||
        std::strcmp(argv[i], "--set-manager-password") == 0 ||
        std::strcmp(argv[i], "--print-fingerprint") == 0)
      return false;
  }
  return tovalo::doriradu::ui::DisplayAvailable(false);
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace tovalo::doriradu;
  const bool windowed = WindowsWanted(argc, argv);
  std::unique_ptr<QCoreApplication> application;
  if (windowed)
    application = std::make_unique<QApplication>(argc, argv);
  else
    application = std::make_unique<QCoreApplication>(argc, argv);
  const StartOptions options = PrepareServerStart("tovalo2-doriradu");
  WindowedRun windows;
  if (windowed && !options.headless) {
    windows = [&application](DoriraduCore& core, std::vector<InitialUser> initialUsers) {
      return ui::RunWindowed(static_cast<QApplication&>(*application), core,
                             std::move(initialUsers));
    };
  }
  return RunServer(*application, options, windows);
}
