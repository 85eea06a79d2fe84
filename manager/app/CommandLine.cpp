/*
 * Checks the arguments before any window exists, and tells from the environment whether one could
 * be shown.
 */
#include "manager/app/CommandLine.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace tovalo::manager {

void ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Tovalo2 Doriradu Manager: administers a running Doriradu over its manager port.\n"
      "The Doriradu's name and manager port come from the per-user settings store\n"
      "($XDG_CONFIG_HOME/Tovalo2/Tovalo2.conf, section [Server]).");
  parser.addHelpOption();
  parser.addVersionOption();
  // parse() only reports an error, where process() would end the program itself with its own exit
  // code. Errors come first, so a wrong option beside --help still gives 2.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "tovalo2-manager: %s\n", qPrintable(parser.errorText()));
    std::exit(2);
  }
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "tovalo2-manager: unexpected argument \"%s\"\n",
                 qPrintable(parser.positionalArguments().first()));
    std::exit(2);
  }
}

// A variable set to an empty string counts as unset; one non-empty variable of the three is
// enough.
bool DisplayAvailable() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace tovalo::manager
