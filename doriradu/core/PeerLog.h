#pragma once
// Log lines a peer causes (refusals, attack responses, wrong passwords): limited per source,
// so that a machine that floods the ports cannot fill the disk with Doriradu.log.
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// The line is logged unless its source (address as GuessingSource reads it) has had its
// share this second; what is held back is summed up in one line a minute later.
void LogFromPeer(CoreState& state, std::string_view peerAddress, std::string_view text);
// At stop: the counts whose minute has not come yet are summed up now.
void LogPendingPeerSummaries(CoreState& state);

}  // namespace tovalo::doriradu
