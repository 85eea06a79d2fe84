#pragma once
#include <string>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Field 1 of the Manager's "accepted": the users, the connection table's user names, the
// allowed workstations and the settings items, from the directory as last rebuilt.
std::string BuildDirectoryDump(const CoreState& state);

}  // namespace tovalo::doriradu
