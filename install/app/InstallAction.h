#pragma once
#include <QString>
#include <QStringList>

#include <functional>

#include "install/core/SetupListWriter.h"

namespace tovalo::ini {
class IniTab;
}

namespace tovalo::install {

// Starts a program detached; false when it could not be started.
using ProgramStarter =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& dir)>;
ProgramStarter DetachedStarter();

// "Install": writes setup.lst in sourceDir, then starts the setup program beside it with
// that list. Empty on success, else the error to show.
QString RunInstall(ini::IniTab& engine, const QString& sourceDir, const SetupSelection& selection,
                   const ProgramStarter& start);

}  // namespace tovalo::install
