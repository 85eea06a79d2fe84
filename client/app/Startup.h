#pragma once
// The client's start, in its documented order, and its run until ExitClient.
#include <QStringList>

class QApplication;

namespace tovalo::client::app {

class StartupUi;
struct SystemNames;

// Runs the client with its real windows and this machine's names; returns the program's
// exit status.
int RunClient(QApplication& application, const QStringList& arguments);
// The same with the start-up's windows and the names given.
int RunClient(QApplication& application, const QStringList& arguments, StartupUi& startupUi,
              const SystemNames& names);

}  // namespace tovalo::client::app
