#include "doriradu/core/KeepAlive.h"

#include <vector>

#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/QueueStore.h"

namespace tovalo::doriradu {
namespace {

// Rows under the attack response have their own limit and are not counted here.
std::vector<ConnectionId> CountDown(CoreState& state) {
  std::vector<ConnectionId> expired;
  for (const auto& row : state.table.rows()) {
    if (!row->usable()) continue;
    --row->countdown;
    if (row->timeoutShown) state.table.NotifyChanged(*row);
    if (row->countdown <= 0) expired.push_back(row->id);
  }
  return expired;
}

void Tick(CoreState& state) {
  state.tickTimer = state.scheduler.After(kTickInterval, [&state] { Tick(state); });
  bool removed = false;
  for (ConnectionId id : CountDown(state)) {
    if (state.table.Find(id) == nullptr) continue;
    RemoveUnresponsive(state, id);
    removed = true;
  }
  if (removed) BroadcastUserList(state);
  // The queued lists reach their file at most once a second while they change.
  SaveQueuesIfChanged(state);
}

}  // namespace

void StartKeepAlive(CoreState& state) {
  state.scheduler.Cancel(state.tickTimer);
  state.tickTimer = state.scheduler.After(kTickInterval, [&state] { Tick(state); });
}

void RemoveUnresponsive(CoreState& state, ConnectionId id) {
  const ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  state.Log(row->username + " has been removed from the list because he/she is not responding");
  RemoveConnection(state, id);
}

void HandleStillHere(CoreState& state, ConnectionRow& row, const wire::RecordView&) {
  row.ResetTimeout();
  state.table.NotifyChanged(row);
}

}  // namespace tovalo::doriradu
