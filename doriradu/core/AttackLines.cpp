#include "doriradu/core/AttackLines.h"

#include "doriradu/core/AttackResponse.h"

namespace tovalo::doriradu {
namespace {

// At most this many lines in one go, so other events are handled in between even when
// the socket takes everything at once.
constexpr int kLinesPerTurn = 1024;

}  // namespace

AttackLinesState PaceAttackLines(CoreState& state, ConnectionId id, AttackProgress& progress,
                                 const std::function<void()>& resumeLater) {
  for (int sent = 0; progress.nextLine < kAttackLineCount; ++sent) {
    if (state.host.PendingBytes(id) >= kAttackPendingLimit) return AttackLinesState::Waiting;
    if (sent == kLinesPerTurn) {
      if (!progress.resumeScheduled) {
        progress.resumeScheduled = true;
        resumeLater();
      }
      return AttackLinesState::Waiting;
    }
    if (!state.host.Send(id, AttackLine(progress.nextLine))) return AttackLinesState::Failed;
    ++progress.nextLine;
  }
  return state.host.PendingBytes(id) == 0 ? AttackLinesState::Done : AttackLinesState::Waiting;
}

}  // namespace tovalo::doriradu
