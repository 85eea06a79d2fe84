#pragma once
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// SaveConfig and SaveMobiles of the configuration, with a failure logged.
void SaveConfig(CoreState& state);
void SaveMobiles(CoreState& state);

}  // namespace tovalo::doriradu
