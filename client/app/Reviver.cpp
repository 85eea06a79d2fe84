/*
 * Launches client-reviver detached, so that it outlives this client, with the lock file after
 * "--lock" and the client's program and switches after a bare "--".
 */
#include "client/app/Reviver.h"

#include <QDir>
#include <QProcess>

namespace tovalo::client::app {

bool StartReviver(const QString& programFolder, const QString& lockFile,
                  const QString& clientProgram, const QStringList& arguments) {
  QStringList reviverArguments{"--lock", lockFile, "--", clientProgram};
  reviverArguments += arguments;
  return QProcess::startDetached(QDir(programFolder).filePath("client-reviver"), reviverArguments,
                                 programFolder);
}

}  // namespace tovalo::client::app
