#pragma once
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kTickInterval{1000};

// The one-second time-out tick: every row counts down; a row at 0 is logged and removed,
// and one broadcast follows a tick that removed any.
void StartKeepAlive(CoreState& state);
// A connection that timed out: logged and removed; the broadcast is the caller's.
void RemoveUnresponsive(CoreState& state, ConnectionId id);

// "stillhere": the row's time-out starts again.
void HandleStillHere(CoreState& state, ConnectionRow& row, const wire::RecordView& record);

}  // namespace tovalo::doriradu
