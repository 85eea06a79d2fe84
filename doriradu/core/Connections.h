#pragma once
// Reaching and removing connections: what every part of the core uses to talk to a client.
#include <cstdint>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Sends the bytes of a record when the connection is still open (and not being dropped
// after an attack); false when nothing was sent.
bool SendToConnection(CoreState& state, ConnectionId id, std::string_view recordBytes);
// The record built from the four texts to the channel's connection; false (nothing sent)
// for channel 0, an unknown channel or a connection no longer open.
bool SendToChannel(CoreState& state, std::string_view command, std::uint32_t channel,
                   std::string_view field1, std::string_view field2, std::string_view field3);
// The channel of the first accepted user of that alias, ignoring letter case; 0 for none.
std::uint32_t FindChannel(const CoreState& state, std::string_view name);

// Closes the socket (unless the peer closed it already), frees the channel and removes the
// row. Whether a broadcast follows is the caller's to decide, by cause.
void RemoveConnection(CoreState& state, ConnectionId id, bool closeSocket = true);
// The same once pending events are handled (after a "rejected" went out).
void RemoveAfterPendingEvents(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
