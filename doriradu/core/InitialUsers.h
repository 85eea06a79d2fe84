#pragma once
#include <vector>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// The users given at a headless start, added the way the initial-users dialog adds them,
// and only when config.tvl has no user yet. A name that cannot be a user is logged and
// skipped; the others are still added.
void AddInitialUsers(CoreState& state, const std::vector<InitialUser>& users);

}  // namespace tovalo::doriradu
