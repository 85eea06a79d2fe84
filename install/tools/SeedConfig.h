#pragma once
#include <string>

namespace tovalo::ini {
class IniTab;
}

namespace tovalo::install {

// Writes a first config.tvl at path through the Doriradu's engine (so scrambled with this
// build's key): "#General" with the default ports, the beep on, no workstation limiting,
// no workstations and no manager password, readable by every user. Empty on success, else
// the error.
std::string WriteSeedConfig(ini::IniTab& doriraduEngine, const std::string& path);

}  // namespace tovalo::install
