#pragma once
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Bytes from a client: restart its time-out, cut them into records and handle each in
// order. While a handler of that connection waits in a pause, later records wait on the
// row and are handled when it is done (FinishHandling).
void ReceiveBytes(CoreState& state, ConnectionId id, std::string_view bytes);

// The handler that paused is done: the records that waited are handled now.
void FinishHandling(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
