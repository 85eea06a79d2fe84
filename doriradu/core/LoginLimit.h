#pragma once
// The time a login may take: a connection whose "iam" waits (for its password check, its
// turn at one, or a guessing delay) and is still not accepted kLoginLimit after it opened
// ends as a silent connection ends at its time-out, so waiting logins cannot pile up.
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kLoginLimit{30000};

// Called when the connection opens.
void ArmLoginLimit(CoreState& state, ConnectionRow& row);
// A login about to wait: when the connection's limit has passed already, it is removed
// and true comes back.
bool EndedPastLoginLimit(CoreState& state, ConnectionRow& row);

}  // namespace tovalo::doriradu
