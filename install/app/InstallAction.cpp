/*
 * Turns a setup selection into a running setup: the list is written to the source folder first,
 * then the program there is launched through the caller's starter, and the first step that fails
 * ends the run with its error text.
 */
#include "install/app/InstallAction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "install/core/ProgramNames.h"

namespace tovalo::install {
namespace {

QString Name(std::string_view name) {
  // The length is passed because a string_view need not end in a NUL.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

ProgramStarter DetachedStarter() {
  return [](const QString& program, const QStringList& arguments, const QString& dir) {
    // True means only that the process started; its exit code is never seen here.
    return QProcess::startDetached(program, arguments, dir);
  };
}

QString RunInstall(ini::IniTab& engine, const QString& sourceDir, const SetupSelection& selection,
                   const ProgramStarter& start) {
  const QDir dir(sourceDir);
  // Written before the program is looked for, so a missing program still leaves the new list
  // behind.
  const std::string error =
      WriteSetupList(engine, QFile::encodeName(dir.absolutePath()).toStdString(), selection);
  if (!error.empty()) return QString::fromLocal8Bit(error);
  const QString setup = dir.absoluteFilePath(Name(kSetupProgram));
  const QFileInfo program(setup);
  // Folders can carry the execute permission too, hence both tests.
  if (!program.isFile() || !program.isExecutable())
    return QString("The setup program %1 is missing.").arg(QDir::toNativeSeparators(setup));
  if (!start(setup, {dir.absoluteFilePath(Name(kSetupListFile))}, dir.absolutePath()))
    return QString("The setup program %1 could not be started.").arg(setup);
  return {};
}

}  // namespace tovalo::install
