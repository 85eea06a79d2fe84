#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/core/SetupList.h"

namespace tovalo::install {

// A plain file name: no folder part, no "." or "..", no control character. Copies stay
// inside the source and the application folder.
bool IsPlainFileName(std::string_view name);

// Files that hold an installation's data (config.tvl, mobiles.tvl, Doriradu.log, the skin
// interface.ini): an existing one is kept, never overwritten.
bool IsDataFile(std::string_view name);

struct CopyStep {
  std::string name;
  std::filesystem::path source, target;
  bool keepExisting = false;  // a data file already at the target
};

// The copies the list asks for, checked before anything is copied: every name plain,
// every destination $(AppPath), every source present and readable. Entries whose condition names a
// file the list does not hold are left out; a name listed twice is copied once.
std::optional<std::vector<CopyStep>> PlanCopies(const std::vector<ListedFile>& files,
                                                const std::filesystem::path& sourceDir,
                                                const std::filesystem::path& appDir,
                                                std::string& error);

}  // namespace tovalo::install
