/*
 * Sends a peer a run of lines no faster than it reads, then removes the connection and logs its
 * address. A response is running exactly while row.attack is set. Starting and continuing both
 * restart the stall timer and send more; finishing, failing and stalling all end in
 * EndAttackResponse. Delayed callbacks keep the connection's id and look the row up again, because
 * it may be gone by then.
 */
#include "doriradu/core/PeerLog.h"
#include "doriradu/core/AttackResponse.h"

#include "doriradu/core/AttackLines.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

void ArmStallTimer(CoreState& state, ConnectionRow& row) {
  // Replacing the old timer makes the limit count from the latest start or continuation, not from
  // the first line.
  state.scheduler.Cancel(row.attack->stallTimer);
  const ConnectionId id = row.id;
  row.attack->stallTimer = state.scheduler.After(kAttackStallLimit, [&state, id] {
    if (ConnectionRow* r = state.table.Find(id); r != nullptr && r->attack) {
      r->attack->stallTimer = 0;
      EndAttackResponse(state, id, false, true);
    }
  });
}

// Lines while the peer keeps up; the end once it has taken them all.
void SendLines(CoreState& state, ConnectionRow& row) {
  const ConnectionId id = row.id;
  const auto resume = [&state, id] {
    state.scheduler.After(milliseconds(0), [&state, id] {
      if (ConnectionRow* r = state.table.Find(id); r != nullptr && r->attack) {
        r->attack->resumeScheduled = false;
        SendLines(state, *r);
      }
    });
  };
  // Done and Failed both end the response, which removes the connection, so callers must not use
  // row after this.
  if (PaceAttackLines(state, id, *row.attack, resume) != AttackLinesState::Waiting)
    EndAttackResponse(state, id, false);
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
  // Copied because the log line needs them after RemoveConnection, when row may no longer be used.
  const std::string address = row->peerAddress;
  const std::string hostName = row->peerHostName;
  RemoveConnection(state, id, !peerClosed, stalled);
  LogFromPeer(state, address,
              "There has been a hacker attack on the Tovalo2 Doriradu at the address " + address +
                  ", " + hostName);
}

}  // namespace tovalo::doriradu
