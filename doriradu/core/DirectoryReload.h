#pragma once
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kReloadInterval{15000};

// Rebuilds the user directory, broadcasts when the set of users changed, and sets the
// write hold again.
void ReloadDirectory(CoreState& state);
// The rebuild every 15 s.
void StartReloadTimer(CoreState& state);

}  // namespace tovalo::doriradu
