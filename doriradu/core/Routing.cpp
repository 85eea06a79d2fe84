#include "doriradu/core/Routing.h"

#include "common/wire/ClientMessages.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {

void HandleRoutingRecord(CoreState& state, ConnectionRow& row, const wire::Record& record) {
  SendToConnection(state, row.id, wire::BuildInformation(record.field(0)));
}

}  // namespace tovalo::doriradu
