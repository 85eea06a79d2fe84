#include "doriradu/core/OperatorCommands.h"

#include <memory>

#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

// The rows still to do, shared by the continuations of one command.
struct RowQueue {
  std::vector<ConnectionId> ids;
  std::size_t next = 0;
  bool done() const { return next >= ids.size(); }
};

bool BroadcastPending(const CoreState& state) {
  return state.broadcast.starting || state.broadcast.running;
}

void DisconnectNext(CoreState& state, std::shared_ptr<RowQueue> rows) {
  // A broadcast asked for while another sends would be merged with it: wait for it.
  if (BroadcastPending(state)) {
    state.scheduler.After(milliseconds(0), [&state, rows] { DisconnectNext(state, rows); });
    return;
  }
  while (!rows->done()) {
    const ConnectionId id = rows->ids[rows->next++];
    const ConnectionRow* row = state.table.Find(id);
    if (row == nullptr) continue;
    state.Log("Rejecting " + row->username);
    RemoveConnection(state, id);
    BroadcastUserList(state);
    if (!rows->done())
      state.scheduler.After(milliseconds(0), [&state, rows] { DisconnectNext(state, rows); });
    return;
  }
}

// Sends each row its record; between rows the pause, after which the next row is looked up
// again by its identity.
void SendEach(CoreState& state, std::shared_ptr<RowQueue> rows,
              std::function<std::string()> buildRecord) {
  while (!rows->done()) {
    const ConnectionId id = rows->ids[rows->next++];
    if (state.table.Find(id) == nullptr) continue;
    SendToConnection(state, id, buildRecord());
    if (rows->done()) return;
    state.scheduler.After(kOperatorSendGap, [&state, rows, build = std::move(buildRecord)] {
      SendEach(state, rows, build);
    });
    return;
  }
}

std::string SafeText(const std::string& text) {
  return text::MakeSafe(text::FieldKind::RecordField, text);
}

}  // namespace

void DisconnectConnections(CoreState& state, std::vector<ConnectionId> ids) {
  DisconnectNext(state, std::make_shared<RowQueue>(RowQueue{std::move(ids)}));
}

void SendPopupToConnections(CoreState& state, std::vector<ConnectionId> ids, std::string text) {
  auto rows = std::make_shared<RowQueue>(RowQueue{std::move(ids)});
  SendEach(state, rows, [record = wire::BuildPopupMessage(SafeText(text))] { return record; });
}

void SendMessageToConnections(CoreState& state, std::vector<ConnectionId> ids, std::string text) {
  auto rows = std::make_shared<RowQueue>(RowQueue{std::move(ids)});
  // Each record carries the time it is sent at.
  SendEach(state, rows, [&state, safe = SafeText(text)] {
    return wire::BuildForwardedMessage(kOperatorSender, safe, wire::DateTimeText(state.host.Now()));
  });
}

}  // namespace tovalo::doriradu
