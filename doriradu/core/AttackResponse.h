#pragma once
#include <string>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr int kAttackLineCount = 10001;
// Lines are queued only while the peer has less than this waiting for it.
inline constexpr std::size_t kAttackPendingLimit = 64 * 1024;
// A peer that takes nothing for this long is dropped.
inline constexpr milliseconds kAttackStallLimit{30000};

// Line i of the response: (i mod 30) blanks, the taunt, CR LF.
std::string AttackLine(int i);

// A malformed record (or one too long): the connection takes no more records, gets the
// lines as fast as it reads them, and is then closed and logged. No broadcast follows.
void StartAttackResponse(CoreState& state, ConnectionRow& row);
// The peer took bytes: more lines go out.
void ContinueAttackResponse(CoreState& state, ConnectionId id);
// The end: all lines taken, the peer closed the connection before the end, or it stalled
// (its socket is then released at once, with nothing more waited for).
void EndAttackResponse(CoreState& state, ConnectionId id, bool peerClosed, bool stalled = false);

}  // namespace tovalo::doriradu
