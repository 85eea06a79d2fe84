/*
 * Reaches a client by connection id or by channel: the row is looked up first, the host takes the
 * bytes, and OutputQueued then accounts for them under the output limits. Removal stops the row's
 * timers, ends the socket if asked to, and drops the row last.
 */
#include "doriradu/core/Connections.h"

#include "common/wire/CommandWords.h"
#include "common/wire/Record.h"
#include "doriradu/core/OutputLimits.h"

namespace tovalo::doriradu {

bool SendToConnection(CoreState& state, ConnectionId id, std::string_view recordBytes,
                      SendKind kind) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->usable()) return false;
  if (!state.host.Send(id, recordBytes)) return false;
  // Reached only when the host took the bytes, so a refused send adds nothing to the row's output.
  OutputQueued(state, *row, recordBytes.size(), kind == SendKind::Message);
  return true;
}

bool SendSharedToConnection(CoreState& state, ConnectionId id,
                            const std::shared_ptr<const std::string>& recordBytes) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->usable()) return false;
  if (!state.host.SendShared(id, recordBytes)) return false;
  OutputQueued(state, *row, recordBytes->size(), false);
  return true;
}

bool SendToChannel(CoreState& state, std::string_view command, std::uint32_t channel,
                   std::string_view field1, std::string_view field2, std::string_view field3) {
  // FindChannel gives 0 for a name with no accepted user, so its result can be passed here without
  // a test.
  const ConnectionRow* row = channel == 0 ? nullptr : state.table.FindByChannel(channel);
  if (row == nullptr) return false;
  // On the routing path of every message: the record is built in a buffer kept for it.
  std::string& record = state.recordBuffer;
  record.clear();
  wire::AppendRecord(record, command, field1, field2, field3);
  return SendToConnection(state, row->id, record,
                          command == wire::kMessage ? SendKind::Message : SendKind::Other);
}

std::uint32_t FindChannel(const CoreState& state, std::string_view name) {
  return state.table.FindChannel(name);
}

// The id is taken by value because RemoveAfterPendingEvents passes row.id, which goes away with
// the row.
void RemoveConnection(CoreState& state, ConnectionId id, bool closeSocket, bool abort) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  // The timers are cancelled while the row still exists: their handles are kept in it, and
  // table.Remove below ends it.
  if (row->attack) state.scheduler.Cancel(row->attack->stallTimer);
  state.scheduler.Cancel(row->softLimitTimer);
  state.scheduler.Cancel(row->loginTimer);
  if (closeSocket) {
    if (abort) {
      state.host.Abort(id);
    } else {
      state.host.Close(id);
    }
  }
  state.table.Remove(id);
}

void RemoveAfterPendingEvents(CoreState& state, ConnectionId id) {
  ContinueWith(state, id, milliseconds(0),
               [](CoreState& s, ConnectionRow& row) { RemoveConnection(s, row.id); });
}

}  // namespace tovalo::doriradu
