#pragma once
// The one manager connection: accepting it, cutting its bytes into records, sending to it,
// its attack response and its end.
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// Fills the broadcast's seam: "connectedusers" to an accepted Manager.
void InstallManagement(CoreState& state);
// At start, once the settings are read.
void StartManagement(CoreState& state);

// A connection request at the manager listener. A connection already accepted stays and
// the new one is closed at once; one not yet accepted gives way to a new one from a source
// without a guessing delay, unless its password is being checked. The id of the new
// connection (the core may already have closed it).
ConnectionId AcceptManager(CoreState& state, std::string peerAddress, std::string peerHostName,
                           bool encrypted = false);
// Bytes from the manager connection: its records, in order.
void HandleManagerData(CoreState& state, ConnectionId id, std::string_view bytes);
// The manager connection took bytes: the attack response goes on.
void ManagerBytesWritten(CoreState& state, ConnectionId id);
// The peer closed the manager connection.
void ManagerClosed(CoreState& state, ConnectionId id);

// A record on the manager connection; false when there is none open (or it is being
// dropped after an attack).
bool SendToManager(CoreState& state, std::string_view command, std::string_view field1,
                   std::string_view field2, std::string_view field3);
// The manager connection that has this id, if it is the open one.
ManagerLink* FindManagerLink(CoreState& state, ConnectionId id);

// A record too short to be one: the flood, then the connection is closed and logged.
void StartManagerAttackResponse(CoreState& state);

// The manager icon follows whether a Manager is accepted.
void SetManagerAccepted(CoreState& state, ManagerLink& link, bool accepted);

// A click on the manager icon.
void ShowManagerAddress(CoreState& state);

}  // namespace tovalo::doriradu
