#pragma once
// The attack response's lines, paced to the peer's reading: one way for both ports.
#include <functional>

#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

enum class AttackLinesState { Waiting, Done, Failed };

// Queues lines while the peer has less than kAttackPendingLimit waiting, at most a turn's
// worth at a time; when the turn is used up, resumeLater is called once to schedule the
// next (the caller clears progress.resumeScheduled when it runs). Done: every line went
// out and was taken. Failed: the connection is no longer open.
AttackLinesState PaceAttackLines(CoreState& state, ConnectionId id, AttackProgress& progress,
                                 const std::function<void()>& resumeLater);

}  // namespace tovalo::doriradu
