#pragma once
#include <memory>
#include <string>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kLoginBroadcastDelay{5000};

// "userlist" as every client would get it now: connected users, all users, mobile phones.
std::string BuildUserListRecord(const CoreState& state);
// The same, built once per change of the lists and shared by every connection it goes to.
const std::shared_ptr<const std::string>& CurrentUserList(CoreState& state);

// Sends "userlist" to every row (pending events handled before each send) and
// "connectedusers" to an accepted Manager, then stops the login broadcast timer. Asked for
// again while one waits to start, it is the same broadcast; while one is sending, one more
// follows it, so every change reaches the clients.
void BroadcastUserList(CoreState& state);

// The one-shot timer after a login; logins while it runs share its broadcast.
void StartBroadcastTimer(CoreState& state);

}  // namespace tovalo::doriradu
