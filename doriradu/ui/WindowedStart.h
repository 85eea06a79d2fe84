#pragma once
// The Doriradu's start with a display: the first-start questions, the splash and the main
// window around the core's own start.
#include <vector>

#include "doriradu/core/DoriraduCore.h"

class QApplication;

namespace tovalo::doriradu::ui {

// True when windows can be shown: not asked to run headless, and a display (X11, Wayland
// or a named platform other than offscreen) is there.
bool DisplayAvailable(bool headlessAsked);

// On the first start (config.tvl without users and none given on the command line) the
// initial-users dialog, then the manager password question; then the core's start, the
// splash above everything and the main window. Runs the event loop until the operator
// quits; returns its exit code.
int RunWindowed(QApplication& app, DoriraduCore& core, std::vector<InitialUser> initialUsers);

}  // namespace tovalo::doriradu::ui
