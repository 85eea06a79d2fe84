#include "doriradu/core/RecordHandler.h"

#include "common/wire/ClientMessages.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/core/ClientCommands.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

#define TOVALO_CLIENT_COMMAND_ENTRY(word, needsValidated, handler) {word, needsValidated, handler},
constexpr ClientCommand kClientCommands[] = {TOVALO_CLIENT_COMMANDS(TOVALO_CLIENT_COMMAND_ENTRY)};
#undef TOVALO_CLIENT_COMMAND_ENTRY

void HandleRecord(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  if (!record.wellFormed()) {
    StartAttackResponse(state, row);
    return;
  }
  for (const ClientCommand& command : kClientCommands) {
    if (!record.isCommand(command.word)) continue;
    if (command.needsValidated && !row.validated) return;
    command.handler(state, row, record);
    return;
  }
  if (row.validated) SendToConnection(state, row.id, wire::BuildInformation(record.field(0)));
}

// Keeps a record that arrives while the connection's handler waits, and stops reading the
// socket meanwhile: the kernel holds the rest and TCP slows the peer down, so what waits
// here is at most what one read handed over.
void Hold(CoreState& state, ConnectionRow& row, std::string_view raw) {
  row.heldBytes += raw.size() + 1;
  row.held.emplace_back(raw);
  if (!row.readingPaused) {
    row.readingPaused = true;
    state.host.PauseReading(row.id, true);
  }
}

}  // namespace

// Records are handled straight from the bytes read; only those that must wait are copied.
void ReceiveBytes(CoreState& state, ConnectionId id, std::string_view bytes) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->usable()) return;
  row->ResetTimeout();
  state.table.NotifyChanged(*row);
  row->reader.FeedViews(bytes, [&state, id](const wire::RecordView& record) {
    ConnectionRow* current = state.table.Find(id);
    if (current == nullptr || !current->usable()) return;
    if (current->busy) {
      Hold(state, *current, record.raw);
    } else {
      HandleRecord(state, *current, record);
    }
  });
  row = state.table.Find(id);
  if (row == nullptr || !row->usable()) return;
  if (row->reader.overflowed()) {
    StartAttackResponse(state, *row);
    return;
  }
  // An idle connection keeps no buffer.
  if (row->reader.buffered() == 0) row->reader = wire::RecordReader(kMaxRecordBytes);
}

void FinishHandling(CoreState& state, ConnectionId id) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  row->busy = false;
  while (row->heldFirst < row->held.size()) {
    if (!row->usable()) return;
    const std::string raw = std::move(row->held[row->heldFirst++]);
    row->heldBytes -= raw.size() + 1;
    if (row->heldFirst == row->held.size()) {
      row->held.clear();
      row->heldFirst = 0;
    }
    HandleRecord(state, *row, wire::ViewRecord(raw));
    row = state.table.Find(id);
    if (row == nullptr || row->busy) return;
  }
  if (row->readingPaused && row->usable()) {
    row->readingPaused = false;
    state.host.PauseReading(id, false);
  }
}

}  // namespace tovalo::doriradu
