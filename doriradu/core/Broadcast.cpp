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
  std::string record;
  std::vector<ConnectionId> ids;
  std::size_t next = 0;
  std::uint64_t listVersion = 0;  // the table the lists were built from
};

void Finish(CoreState& state, const BroadcastJob& job) {
  // A login accepted while this one was sending is missing from its lists: its own
  // broadcast still follows.
  if (state.table.listVersion() == job.listVersion)
    state.scheduler.Cancel(state.broadcast.loginTimer);
  state.broadcast.running = false;
  if (state.broadcast.again) {
    state.broadcast.again = false;
    BroadcastUserList(state);
  }
}

void SendNext(CoreState& state, std::shared_ptr<BroadcastJob> job) {
  if (job->next < job->ids.size()) {
    SendToConnection(state, job->ids[job->next++], job->record);
    state.scheduler.After(milliseconds(0), [&state, job] { SendNext(state, job); });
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
  job->connectedField = state.table.ConnectedField();
  job->record = UserListRecord(state, job->connectedField);
  job->ids = state.table.Ids();
  job->listVersion = state.table.listVersion();
  SendNext(state, std::move(job));
}

}  // namespace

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
    state.broadcast.loginTimer = 0;
    BroadcastUserList(state);
  });
}

}  // namespace tovalo::doriradu
