#pragma once
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Every record of a validated connection that is not "iam" or "stillhere": "message",
// "received", "savesettings" and "savemessages"; any other word is answered with
// "information".
void HandleRoutingRecord(CoreState& state, ConnectionRow& row, const wire::RecordView& record);

// Keeps a message for a recipient who is not connected. A recipient (or the whole list)
// already holding its most is refused with a log line; false then.
bool QueueMessage(CoreState& state, std::string time, std::string_view to, std::string from,
                  std::string text);

}  // namespace tovalo::doriradu
