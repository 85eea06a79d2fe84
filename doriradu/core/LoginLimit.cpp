#include "doriradu/core/LoginLimit.h"

#include "doriradu/core/Broadcast.h"
#include "doriradu/core/KeepAlive.h"

namespace tovalo::doriradu {
namespace {

void EndLogin(CoreState& state, ConnectionId id) {
  RemoveUnresponsive(state, id);
  BroadcastUserList(state);
}

}  // namespace

void ArmLoginLimit(CoreState& state, ConnectionRow& row) {
  row.loginTimer = state.scheduler.After(kLoginLimit, [&state, id = row.id] {
    ConnectionRow* row = state.table.Find(id);
    if (row == nullptr) return;
    row->loginTimer = 0;
    // Under the attack response or being dropped: those have limits of their own.
    if (row->validated || !row->usable()) return;
    row->loginLimitPassed = true;
    // Busy before it is accepted: its "iam" is being handled. A connection that has not
    // sent one yet keeps the ordinary time-out. What is due at this very moment (a check
    // after the longest guessing delay, counted from a wrong password just before the
    // connection opened) runs first.
    if (!row->busy) return;
    ContinueWith(state, id, milliseconds(0), [](CoreState& s, ConnectionRow& r) {
      if (!r.validated && r.busy) EndLogin(s, r.id);
    });
  });
}

bool EndedPastLoginLimit(CoreState& state, ConnectionRow& row) {
  if (!row.loginLimitPassed) return false;
  EndLogin(state, row.id);
  return true;
}

}  // namespace tovalo::doriradu
