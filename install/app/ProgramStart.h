#pragma once
#include <QString>

#include <optional>

namespace tovalo::install {

// True when windows can be shown: a display (X11, Wayland, or a named platform other than
// offscreen and minimal) is there.
bool DisplayAvailable();

// Answers --help and --version of a program that takes no other option, before any window
// or display is needed. The exit status when the program should end now (2 for an unknown
// argument, with one line on standard error), nothing to go on.
std::optional<int> AnswerInfoArguments(int argc, char* argv[], const char* program,
                                       const char* usage);

}  // namespace tovalo::install
