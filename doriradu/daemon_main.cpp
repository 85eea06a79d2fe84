// tovalo2-doriradud [--headless] [--data-dir DIR] [--init-users LOGIN[=ALIAS],...]
//                   [--manager-address ADDR] [--set-manager-password] [--print-fingerprint]
// The Doriradu without windows, as the service runs it: the same command line as
// tovalo2-doriradu, --headless accepted and implied. It links no windowing library.
#include <QCoreApplication>

#include "doriradu/app/ServerStart.h"

int main(int argc, char* argv[]) {
  using namespace tovalo::doriradu;
  QCoreApplication application(argc, argv);
  const StartOptions options = PrepareServerStart("tovalo2-doriradud");
  return RunServer(application, options, {});
}
