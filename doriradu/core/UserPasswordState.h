#pragma once
// Users' passwords: the guessing delays of client logins and the remembered workstations.
#include <deque>
#include <string>
#include <unordered_map>

#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/Host.h"
#include "doriradu/core/TokenStore.h"
#include "doriradu/security/GuessingDelays.h"

namespace tovalo::doriradu {

struct UserPasswordState {
  // Wrong passwords and tokens per source address (GuessingSource); wrong passwords per
  // user (folded login). Separate from the manager port's table.
  GuessingDelays bySource, byUser;
  TokenStore tokens;
  // A user whose password is being checked, with the connections that wait for their turn.
  std::unordered_map<std::string, std::deque<ConnectionId>> checking;
  // Writes the tokens' new last-use times a while after a token login.
  TimerHandle touchSave = 0;
};

}  // namespace tovalo::doriradu
