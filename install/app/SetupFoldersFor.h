#pragma once
#include <QString>

#include "install/core/SetupRun.h"

namespace tovalo::install {

// The environment that decides where tovalo2-setup installs.
struct SetupEnvironment {
  bool root = false;
  QString home, xdgDataHome, xdgConfigHome;  // empty when not set
  QString appDirOption;                      // --app-dir, empty when not given
};
SetupEnvironment CurrentSetupEnvironment(const QString& appDirOption);

// A user installs into their own folders ($XDG_DATA_HOME/Tovalo2, the XDG applications and
// autostart folders); root without XDG folders of its own installs for every user
// (/opt/tovalo2, /usr/local/share/applications, /etc/xdg/autostart). --app-dir replaces
// the application folder only.
SetupFolders SetupFoldersFor(const SetupEnvironment& environment);

}  // namespace tovalo::install
