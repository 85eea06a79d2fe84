#pragma once
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kPauseBeforeDelivery{500};

// Sends the messages queued for a user who has just logged in on this connection (its
// row holds the alias and the login). Called once the pause after "accepted" is over.
void DeliverQueuedMessages(CoreState& state, ConnectionId id);

}  // namespace tovalo::doriradu
