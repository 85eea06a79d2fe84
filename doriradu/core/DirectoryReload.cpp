/*
 * A one-shot timer drives the periodic rebuild: each firing reloads and then arms the next, so the
 * interval counts from the end of a reload.
 */
#include "doriradu/core/DirectoryReload.h"

#include "doriradu/core/Broadcast.h"
#include "doriradu/core/UserPasswords.h"

namespace tovalo::doriradu {

void ReloadDirectory(CoreState& state) {
  if (state.config.ReloadDirectory()) {
    ForgetTokensOfRemovedUsers(state);
    BroadcastUserList(state);
  }
  state.config.SetWriteHold();
}

void StartReloadTimer(CoreState& state) {
  state.scheduler.Cancel(state.reloadTimer);
  state.reloadTimer = state.scheduler.After(kReloadInterval, [&state] {
    // This handle has just fired; zeroing it leaves StartReloadTimer no stale handle to cancel.
    state.reloadTimer = 0;
    ReloadDirectory(state);
    StartReloadTimer(state);
  });
}

}  // namespace tovalo::doriradu
