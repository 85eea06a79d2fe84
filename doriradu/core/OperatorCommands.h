#pragma once
// The operator's buttons on the selected rows of the connection table. Each works through
// the rows one at a time and finds each row again by its connection identity after a
// pause, so a row that went meanwhile is skipped and a reused channel number is never hit.
#include <string>
#include <vector>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kOperatorSendGap{100};
inline constexpr std::string_view kOperatorSender = "Tovalo2 Doriradu";

// "Disconnect": for each row still there, in the order given, logs "Rejecting " + its
// Username, closes it without a record, removes it and broadcasts the user list; the next
// row waits until that broadcast has gone out, so each removal gets its own.
void DisconnectConnections(CoreState& state, std::vector<ConnectionId> ids);

// "Pop-up message": "popupmessage" with the text to each row, 100 ms apart. Not logged.
void SendPopupToConnections(CoreState& state, std::vector<ConnectionId> ids, std::string text);

// "Send Message": "message" from "Tovalo2 Doriradu" with the text and the time of sending to
// each row, pending events handled and 100 ms between rows. Neither logged nor queued.
void SendMessageToConnections(CoreState& state, std::vector<ConnectionId> ids, std::string text);

}  // namespace tovalo::doriradu
