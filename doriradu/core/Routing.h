#pragma once
#include <optional>

#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// The records of a validated connection that routing handles (ClientCommands.h lists them):
// "message", "received", "savesettings" and "savemessages".
void HandleMessage(CoreState& state, ConnectionRow& row, const wire::RecordView& record);
void HandleReceived(CoreState& state, ConnectionRow& row, const wire::RecordView& record);
void HandleSaveSettings(CoreState& state, ConnectionRow& row, const wire::RecordView& record);
void HandleSaveMessages(CoreState& state, ConnectionRow& row, const wire::RecordView& record);

// Keeps a message for a recipient who is not connected. A recipient (or the whole list)
// already holding its most is refused with a log line; false then.
// order: where among that name's entries (a dropped connection's messages go ahead).
bool QueueMessage(CoreState& state, std::string time, std::string_view to, std::string from,
                  SharedText text, std::optional<std::int64_t> order = std::nullopt);
// The same for a phone of the mobile queue.
bool QueueMobileMessage(CoreState& state, std::string_view phone, std::string_view from,
                        SharedText text);

}  // namespace tovalo::doriradu
