#pragma once
#include <QString>
#include <QStringList>

namespace tovalo::client::app {

// Starts client-reviver from the program's folder: it waits until this client's
// single-instance lock is free, then starts the client again with the same switches.
bool StartReviver(const QString& programFolder, const QString& lockFile,
                  const QString& clientProgram, const QStringList& arguments);

}  // namespace tovalo::client::app
