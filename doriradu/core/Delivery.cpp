#include "doriradu/core/Delivery.h"

namespace tovalo::doriradu {

// The queued-message list arrives with message routing; nothing is queued before it.
void DeliverQueuedMessages(CoreState&, ConnectionId) {}

}  // namespace tovalo::doriradu
