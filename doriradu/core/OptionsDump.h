#pragma once
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// config.tvl's plain text with the value of every "Password" line of "#General" removed and
// every user's "PasswordHash" value shown as "set".
std::string WithoutManagerPassword(std::string_view configText);

// Reads config.tvl from the data folder as the last save left it, unscrambles it, removes
// the manager password and sends it to the Manager as "optionsdump".
void SendOptionsDump(CoreState& state);

}  // namespace tovalo::doriradu
