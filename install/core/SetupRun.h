#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "install/core/SetupList.h"

namespace tovalo::install {

// Where the setup program puts things.
struct SetupFolders {
  std::filesystem::path appDir;           // $(AppPath)
  std::filesystem::path applicationsDir;  // $(Programs): the program group's shortcuts
  std::filesystem::path autostartDir;     // the "startup" group's entries
  // The application folder is shared by every user and not theirs to write: the Doriradu's
  // shortcuts then give each user a data folder of their own.
  bool sharedAppDir = false;
};

struct SetupReport {
  bool ok = false;
  std::vector<std::string> lines;  // what was done, or why nothing was
};

// The icon shipped beside the programs, named in the shortcuts when it is installed.
inline constexpr char kIconFile[] = "tovalo2.svg";

// Copies the listed files from sourceDir into the application folder (keeping existing
// data files), then writes a .desktop file per shortcut. Everything is checked first: a
// missing or unreadable source, a name outside its folder or an unusable shortcut stops the
// run before anything is copied; a failure later says what was and was not installed. A
// shared application folder never autostarts the Doriradu; the report says how to run it
// as a service instead.
SetupReport RunSetup(const SetupList& list, const std::filesystem::path& sourceDir,
                     const SetupFolders& folders);

}  // namespace tovalo::install
