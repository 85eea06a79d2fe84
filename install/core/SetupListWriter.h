#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "install/core/InstallChoice.h"

namespace tovalo::ini {
class IniTab;
}

namespace tovalo::install {

// What the choice window hands to "Install".
struct SetupSelection {
  Choice choice = Choice::None;
  bool autoDoriradu = false;  // "Start Doriradu when Windows starts"
  bool autoClient = false;    // "Start Client when Windows starts"
};

// "@" + file + ",$(AppPath),,," + stamp + ",,0.0.0.0"
std::string FileEntry(std::string_view file, std::string_view stamp);
// The program file with two double quotes on each side; with arguments, the closing pair
// is split around them: ""file" args".
std::string ShortcutCommand(std::string_view file, std::string_view arguments = {});

// Writes setup.lst in sourceDir from the template Tovalo2setup.lst: the build stamp moved
// into every added file entry and its key removed, the files and the program group of the
// choice from "File8" on, and the Startup shortcuts the selection ticks. Starts from the
// template every time, so a second run writes the same file. Empty on success, else what
// went wrong.
std::string WriteSetupList(ini::IniTab& engine, const std::filesystem::path& sourceDir,
                           const SetupSelection& selection);

}  // namespace tovalo::install
