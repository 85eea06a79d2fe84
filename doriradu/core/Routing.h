#pragma once
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Every record of a validated connection that is not "iam" or "stillhere". Message
// routing, receipts and the saved settings and messages are handled here once they
// exist; until then every word is answered as unrecognised.
void HandleRoutingRecord(CoreState& state, ConnectionRow& row, const wire::Record& record);

}  // namespace tovalo::doriradu
