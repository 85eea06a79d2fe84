#pragma once
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kPauseBeforeDelivery{500};
inline constexpr milliseconds kPauseAfterQueuedMessage{300};

// Sends the messages queued for a user who has just logged in on this connection (its
// row holds the alias and the login): each in list order, after pending events, followed
// by a pause of 300 ms, as continuations. A message leaves the list once it went out. When
// the connection has gone or been replaced meanwhile, the rest stay queued.
void DeliverQueuedMessages(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
