#pragma once
// Limits on what a client connection has not taken yet. A peer that stops reading while
// others send to it would otherwise grow its output for as long as they do.
#include <cstddef>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Unsent bytes past which a connection is dropped at once.
inline constexpr std::size_t kOutputHardLimit = 8 * 1024 * 1024;
// Unsent bytes a connection may hold for kOutputSoftLimitTime in a row, no longer.
inline constexpr std::size_t kOutputSoftLimit = 1024 * 1024;
inline constexpr milliseconds kOutputSoftLimitTime{60000};

// Bytes were queued for the row's connection (a "message" record when message is set):
// checks both limits. A connection over one is marked and dropped once pending events are
// handled: its row is removed with a log line and a broadcast, its socket released at once,
// and every "message" of which no byte reached the socket goes back to the queued list,
// ahead of what was queued for that user later.
void OutputQueued(CoreState& state, ConnectionRow& row, std::size_t bytes, bool message);
// The socket took bytes: what is known to be out is forgotten, the soft limit's time may end.
void OutputTaken(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
