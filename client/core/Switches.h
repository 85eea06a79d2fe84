#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::client {

// The client's command-line switches. Each is found anywhere in the lower-cased whole
// command line, so a switch holding another one counts as both ("-logshow" is also "-log").
struct Switches {
  bool noSplash = false;
  bool log = false;
  bool logShow = false;
  bool logReg = false;
  bool hide = false;
  bool inKeep = false;
};

Switches ParseSwitches(std::string_view commandLine);
// The arguments after the program's name joined by blanks, the way the system sees a
// command line.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The login name as it is sent: trimmed, every blank and every NUL removed.
std::string CleanLoginName(std::string_view name);

// Whether the Login dialog is shown in "-log" mode.
bool ShowLoginDialog(const Switches& switches, std::string_view savedName);

}  // namespace tovalo::client
