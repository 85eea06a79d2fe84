#pragma once
#include <string_view>
#include <vector>

#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Bytes from a client: restart its time-out, cut them into records and handle each.
void ReceiveBytes(CoreState& state, ConnectionId id, std::string_view bytes);

// Handles records of one connection in order. While a handler of that connection waits in
// a pause, the rest wait on the row and are handled when it is done (FinishHandling).
void HandleRecords(CoreState& state, ConnectionId id, std::vector<wire::Record> records);

// The handler that paused is done: the records that waited are handled now.
void FinishHandling(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
