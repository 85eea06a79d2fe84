#include "install/tools/SeedConfig.h"

#include <filesystem>

#include "common/ini/IniTab.h"

namespace tovalo::install {

std::string WriteSeedConfig(ini::IniTab& engine, const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);  // a fresh file, never an earlier build's
  engine.Write(ini::kNullMarker, ini::kNullMarker, ini::kNullMarker, path);
  for (const auto& [key, value] :
       {std::pair{"ServerPort", "5124"}, std::pair{"ServerManagerPort", "5127"},
        std::pair{"Beep", "True"}, std::pair{"WorkstationLimiting", "False"}}) {
    if (engine.Write("#General", key, value, path) != 1) return "cannot set " + std::string(key);
  }
  if (const std::error_code error = engine.Save(path))
    return "cannot write " + path + ": " + error.message();
  // It holds no password: any user installing from a copy of the folder must read it.
  using std::filesystem::perms;
  std::error_code error;
  std::filesystem::permissions(
      path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, error);
  if (error) return "cannot make " + path + " readable: " + error.message();
  return {};
}

}  // namespace tovalo::install
