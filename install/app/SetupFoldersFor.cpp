/*
 * Works out the folders an installation writes to in two steps: CurrentSetupEnvironment takes a
 * snapshot of the user and the variables, and SetupFoldersFor computes from that snapshot without
 * reading the variables again.
 */
#include "install/app/SetupFoldersFor.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace tovalo::install {
namespace {

std::filesystem::path PathOf(const QString& path) {
  // cleanPath works on the text alone, turning "/a//b/../c" into "/a/c"; encodeName then gives the
  // bytes the file system uses for names.
  return QFile::encodeName(QDir::cleanPath(path)).toStdString();
}

}  // namespace

SetupEnvironment CurrentSetupEnvironment(const QString& appDirOption) {
  SetupEnvironment environment;
  environment.root = ::geteuid() == 0;
  environment.home = qEnvironmentVariable("HOME", QDir::homePath());
  environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
  environment.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  environment.appDirOption = appDirOption;
  return environment;
}

SetupFolders SetupFoldersFor(const SetupEnvironment& environment) {
  SetupFolders folders;
  // One XDG folder is enough to take root off the system-wide paths; the other then falls back to
  // its place under home.
  const bool forEveryUser =
      environment.root && environment.xdgDataHome.isEmpty() && environment.xdgConfigHome.isEmpty();
  if (forEveryUser) {
    folders.appDir = "/opt/tovalo2";
    folders.applicationsDir = "/usr/local/share/applications";
    folders.autostartDir = "/etc/xdg/autostart";
    folders.sharedAppDir = true;
  } else {
    const QString data = environment.xdgDataHome.isEmpty() ? environment.home + "/.local/share"
                                                           : environment.xdgDataHome;
    const QString config = environment.xdgConfigHome.isEmpty() ? environment.home + "/.config"
                                                               : environment.xdgConfigHome;
    folders.appDir = PathOf(data + "/Tovalo2");
    folders.applicationsDir = PathOf(data + "/applications");
    folders.autostartDir = PathOf(config + "/autostart");
  }
  // Applied last, so it wins over both branches, while sharedAppDir stays as set above. A relative
  // option is resolved against the current directory.
  if (!environment.appDirOption.isEmpty())
    folders.appDir = PathOf(QDir(environment.appDirOption).absolutePath());
  return folders;
}

}  // namespace tovalo::install
