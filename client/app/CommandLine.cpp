/*
 * Answers the switches that only print something, and tells from the environment whether windows
 * can be shown. Neither function touches Qt, so both can be called before an application object
 * exists.
 */
#include "client/app/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "tovalo2/BuildSettings.h"

namespace tovalo::client::app {
namespace {

// A variable that is set but empty counts as unset, so DISPLAY="" does not pass for a display.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<int> AnswerInformationSwitches(const std::vector<std::string>& arguments) {
  // The first match in argument order wins: "--version --help" prints the version alone.
  for (const std::string& a : arguments) {
    if (a == "--help") {
      std::printf(
          "Usage: %s [-nosplash] [-log] [-logshow] [-logreg] [-hide] [-inkeep]\n"
          "The Tovalo2 client. Switches may stand anywhere, in any letter case.\n"
          "  -nosplash  no splash window at start\n"
          "  -log       log in under the name saved in the settings store\n"
          "  -logshow   with -log: always ask for the login name\n"
          "  -logreg    with -log: ask for the login name when none is saved\n"
          "  -hide      keep the main window hidden after login (tray icon only)\n"
          "  -inkeep    keep the inbox at the Doriradu too\n"
          "  --verbose  one line on standard output per record handled\n"
          "The Doriradu's address and port are read from the settings store\n"
          "($XDG_CONFIG_HOME/Tovalo2/Tovalo2.conf, section [Server]).\n",
          kProgramName);
      return 0;
    }
    if (a == "--version") {
      // The precision bounds the print by size(), so the version text need not end in a NUL.
      std::printf("%s %.*s\n", kProgramName, static_cast<int>(tovalo::build::kVersion.size()),
                  tovalo::build::kVersion.data());
      return 0;
    }
  }
  return std::nullopt;
}

bool DisplayAvailable() {
  return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

}  // namespace tovalo::client::app
