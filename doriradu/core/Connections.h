#pragma once
// Reaching and removing connections: what every part of the core uses to talk to a client.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// What a record is, for the output limits: a "message" a dropped peer never got goes back
// to the queued list.
enum class SendKind { Other, Message };

// Sends the bytes of a record when the connection is still open (and not being dropped
// after an attack or over its output limits); false when nothing was sent. The output
// limits are checked after each send.
bool SendToConnection(CoreState& state, ConnectionId id, std::string_view recordBytes,
                      SendKind kind = SendKind::Other);
// The same for one buffer queued to many connections by reference.
bool SendSharedToConnection(CoreState& state, ConnectionId id,
                            const std::shared_ptr<const std::string>& recordBytes);
// The record built from the four texts to the channel's connection; false (nothing sent)
// for channel 0, an unknown channel or a connection no longer open.
bool SendToChannel(CoreState& state, std::string_view command, std::uint32_t channel,
                   std::string_view field1, std::string_view field2, std::string_view field3);
// The channel of the first accepted user of that alias, ignoring letter case; 0 for none.
std::uint32_t FindChannel(const CoreState& state, std::string_view name);

// Closes the socket (unless the peer closed it already), frees the channel and removes the
// row. Whether a broadcast follows is the caller's to decide, by cause.
// abort: the peer does not read, so nothing it has not taken is waited for.
void RemoveConnection(CoreState& state, ConnectionId id, bool closeSocket = true,
                      bool abort = false);
// The same once pending events are handled (after a "rejected" went out).
void RemoveAfterPendingEvents(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
