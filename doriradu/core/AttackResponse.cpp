#include "doriradu/core/AttackResponse.h"

#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

// At most this many lines in one go, so other events are handled in between even when
// the socket takes everything at once.
constexpr int kLinesPerTurn = 1024;

void ArmStallTimer(CoreState& state, ConnectionRow& row) {
  state.scheduler.Cancel(row.attack->stallTimer);
  const ConnectionId id = row.id;
  row.attack->stallTimer = state.scheduler.After(kAttackStallLimit, [&state, id] {
    if (ConnectionRow* r = state.table.Find(id); r != nullptr && r->attack) {
      r->attack->stallTimer = 0;
      EndAttackResponse(state, id, false, true);
    }
  });
}

// Queues lines while the peer keeps up; true when the last line has gone and been taken.
void SendLines(CoreState& state, ConnectionRow& row) {
  AttackProgress& progress = *row.attack;
  const ConnectionId id = row.id;
  for (int sent = 0; progress.nextLine < kAttackLineCount; ++sent) {
    if (state.host.PendingBytes(id) >= kAttackPendingLimit) return;  // until bytes are written
    if (sent == kLinesPerTurn) {
      if (!progress.resumeScheduled) {
        progress.resumeScheduled = true;
        state.scheduler.After(milliseconds(0), [&state, id] {
          if (ConnectionRow* r = state.table.Find(id); r != nullptr && r->attack) {
            r->attack->resumeScheduled = false;
            SendLines(state, *r);
          }
        });
      }
      return;
    }
    if (!state.host.Send(id, AttackLine(progress.nextLine))) {
      EndAttackResponse(state, id, false);
      return;
    }
    ++progress.nextLine;
  }
  if (state.host.PendingBytes(id) == 0) EndAttackResponse(state, id, false);
}

}  // namespace

std::string AttackLine(int i) {
  std::string line(static_cast<std::size_t>(i % 30), ' ');
  line.append(":-)   HA HA HA\r\n");
  return line;
}

void StartAttackResponse(CoreState& state, ConnectionRow& row) {
  if (row.attack) return;
  row.attack = std::make_unique<AttackProgress>();
  row.reader = wire::RecordReader(kMaxRecordBytes);  // frees what the peer sent
  row.held.clear();
  row.held.shrink_to_fit();
  row.heldFirst = 0;
  row.heldBytes = 0;
  if (row.readingPaused) {  // so a peer that leaves is noticed
    row.readingPaused = false;
    state.host.PauseReading(row.id, false);
  }
  ArmStallTimer(state, row);
  SendLines(state, row);
}

void ContinueAttackResponse(CoreState& state, ConnectionId id) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->attack) return;
  ArmStallTimer(state, *row);
  SendLines(state, *row);
}

void EndAttackResponse(CoreState& state, ConnectionId id, bool peerClosed, bool stalled) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->attack) return;
  const std::string address = row->peerAddress;
  const std::string hostName = row->peerHostName;
  RemoveConnection(state, id, !peerClosed, stalled);
  state.Log("There has been a hacker attack on the Tovalo2 Doriradu at the address " + address +
            ", " + hostName);
}

}  // namespace tovalo::doriradu
