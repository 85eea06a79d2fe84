#pragma once
// The client's start, in its documented order, and its run until ExitClient.
#include <QStringList>

class QApplication;

namespace tovalo::client::app {

// Runs the client; returns the program's exit status.
int RunClient(QApplication& application, const QStringList& arguments);

}  // namespace tovalo::client::app
