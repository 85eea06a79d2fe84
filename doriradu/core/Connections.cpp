#include "doriradu/core/Connections.h"

#include "common/wire/Record.h"

namespace tovalo::doriradu {

bool SendToConnection(CoreState& state, ConnectionId id, std::string_view recordBytes) {
  const ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || row->attack) return false;
  return state.host.Send(id, recordBytes);
}

bool SendToChannel(CoreState& state, std::string_view command, std::uint32_t channel,
                   std::string_view field1, std::string_view field2, std::string_view field3) {
  const ConnectionRow* row = channel == 0 ? nullptr : state.table.FindByChannel(channel);
  if (row == nullptr) return false;
  // On the routing path of every message: the record is built in a buffer kept for it.
  std::string& record = state.recordBuffer;
  record.clear();
  wire::AppendRecord(record, command, field1, field2, field3);
  return SendToConnection(state, row->id, record);
}

std::uint32_t FindChannel(const CoreState& state, std::string_view name) {
  return state.table.FindChannel(name);
}

void RemoveConnection(CoreState& state, ConnectionId id, bool closeSocket) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  if (row->attack) state.scheduler.Cancel(row->attack->stallTimer);
  if (closeSocket) state.host.Close(id);
  state.table.Remove(id);
}

void RemoveAfterPendingEvents(CoreState& state, ConnectionId id) {
  ContinueWith(state, id, milliseconds(0),
               [](CoreState& s, ConnectionRow& row) { RemoveConnection(s, row.id); });
}

}  // namespace tovalo::doriradu
