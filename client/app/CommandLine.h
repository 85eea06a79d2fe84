#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tovalo::client::app {

inline constexpr char kProgramName[] = "tovalo2";

// "--help" and "--version" are answered before any window or display is needed: the exit
// status, or nothing when neither was asked.
std::optional<int> AnswerInformationSwitches(const std::vector<std::string>& arguments);

// True when windows can be shown: a display (X11 or Wayland) or a named Qt platform.
bool DisplayAvailable();

}  // namespace tovalo::client::app
