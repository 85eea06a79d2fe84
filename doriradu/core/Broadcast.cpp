/*
 * Sends the "userlist" record to the connections one at a time, going back to the scheduler
 * between sends. BroadcastUserList schedules Run, which takes the record and the ids; SendNext
 * works through them and Finish ends the round. The flags in state.broadcast make requests share a
 * round or add one more after it.
 */
#include "doriradu/core/Broadcast.h"

#include <memory>
#include <vector>

#include "common/wire/CommandWords.h"
#include "common/wire/Record.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

struct BroadcastJob {
  std::string connectedField;
  std::shared_ptr<const std::string> record;
  std::vector<ConnectionId> ids;
  std::size_t next = 0;
  std::uint64_t listVersion = 0;  // the table the lists were built from
};

void Finish(CoreState& state, const BroadcastJob& job) {
  // A login accepted while this one was sending is missing from its lists: its own
  // broadcast still follows.
  if (state.table.listVersion() == job.listVersion)
    state.scheduler.Cancel(state.broadcast.loginTimer);
  // Cleared before the call below: with running still true, BroadcastUserList would only set again
  // and return, and no further round would start.
  state.broadcast.running = false;
  if (state.broadcast.again) {
    state.broadcast.again = false;
    BroadcastUserList(state);
  }
}

void SendNext(CoreState& state, std::shared_ptr<BroadcastJob> job) {
  if (job->next < job->ids.size()) {
    // The ids were taken when the round began, so a connection may have gone since; the send then
    // returns false and the round goes on.
    SendSharedToConnection(state, job->ids[job->next++], job->record);
    state.scheduler.AfterPendingEvents([&state, job] { SendNext(state, job); });
    return;
  }
  if (state.notifyManager) state.notifyManager(job->connectedField);
  state.scheduler.After(milliseconds(0), [&state, job] { Finish(state, *job); });
}

std::string UserListRecord(const CoreState& state, const std::string& connectedField) {
  const UserDirectory& directory = state.config.directory();
  return wire::BuildRecord(wire::kUserList, connectedField, directory.allUsersField(),
                           directory.mobilesField());
}

void Run(CoreState& state) {
  state.broadcast.starting = false;
  state.broadcast.running = true;
  auto job = std::make_shared<BroadcastJob>();
  // Comes before connectedField is copied, since this call may rebuild both. The job's own pointer
  // keeps the record alive if the cache is replaced during the sends.
  job->record = CurrentUserList(state);
  job->connectedField = state.broadcast.connectedField;
  job->ids = state.table.Ids();
  job->listVersion = state.table.listVersion();
  SendNext(state, std::move(job));
}

}  // namespace

const std::shared_ptr<const std::string>& CurrentUserList(CoreState& state) {
  BroadcastState& cache = state.broadcast;
  // The null test matters at first use: the versions on both sides start at 0, so comparing them
  // alone could return an empty pointer.
  if (!cache.list || cache.listVersion != state.table.listVersion() ||
      cache.directoryVersion != state.config.directoryVersion()) {
    cache.connectedField = state.table.ConnectedField();
    cache.list = std::make_shared<const std::string>(UserListRecord(state, cache.connectedField));
    cache.listVersion = state.table.listVersion();
    cache.directoryVersion = state.config.directoryVersion();
  }
  return cache.list;
}

std::string BuildUserListRecord(const CoreState& state) {
  return UserListRecord(state, state.table.ConnectedField());
}

void BroadcastUserList(CoreState& state) {
  BroadcastState& broadcast = state.broadcast;
  if (broadcast.starting) return;
  if (broadcast.running) {
    broadcast.again = true;
    return;
  }
  broadcast.starting = true;
  // The lists are built once pending events are handled, just before the first send.
  state.scheduler.After(milliseconds(0), [&state] { Run(state); });
}

void StartBroadcastTimer(CoreState& state) {
  if (state.broadcast.loginTimer != 0) return;
  state.broadcast.loginTimer = state.scheduler.After(kLoginBroadcastDelay, [&state] {
    // Handle 0 means no timer waits, so a later login can start one. Logins at 0 s and 3 s share
    // the broadcast asked for at 5 s.
    state.broadcast.loginTimer = 0;
    BroadcastUserList(state);
  });
}

}  // namespace tovalo::doriradu
