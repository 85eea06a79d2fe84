#pragma once
#include <QStringList>

namespace tovalo::manager {

// Reads the arguments (arguments[0] is the program); the Manager takes no options of its
// own. Answers --help and --version itself and ends the process; a wrong argument also
// ends it, with one line on standard error and exit code 2.
void ReadCommandLine(const QStringList& arguments);

// True when a window can be shown: a display, or a Qt platform chosen outright.
bool DisplayAvailable();

}  // namespace tovalo::manager
