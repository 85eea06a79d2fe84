#include "doriradu/core/RecordHandler.h"

#include "common/wire/CommandWords.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/core/Routing.h"
#include "doriradu/core/Validation.h"

namespace tovalo::doriradu {
namespace {

void HandleStillHere(CoreState& state, ConnectionRow& row, const wire::Record&) {
  row.ResetTimeout();
  state.table.NotifyChanged(row);
}

using ValidatedHandler = void (*)(CoreState&, ConnectionRow&, const wire::Record&);
struct ValidatedCommand {
  std::string_view word;
  ValidatedHandler handler;
};

// Command words a validated connection may send that this part handles itself; every
// other word goes to HandleRoutingRecord.
constexpr ValidatedCommand kValidatedCommands[] = {
    {wire::kStillHere, HandleStillHere},
};

void HandleRecord(CoreState& state, ConnectionRow& row, const wire::Record& record) {
  if (!record.wellFormed()) {
    StartAttackResponse(state, row);
    return;
  }
  if (record.isCommand(wire::kIam)) {
    Validate(state, row, record);
    return;
  }
  if (!row.validated) return;  // only "iam" counts before validation
  for (const ValidatedCommand& command : kValidatedCommands) {
    if (record.isCommand(command.word)) {
      command.handler(state, row, record);
      return;
    }
  }
  HandleRoutingRecord(state, row, record);
}

// Keeps records that arrive while the connection's handler waits; too many of them is
// handled like one record that is too long.
void Hold(CoreState& state, ConnectionRow& row, std::vector<wire::Record>::iterator from,
          std::vector<wire::Record>::iterator to) {
  for (auto it = from; it != to; ++it) {
    row.heldBytes += it->raw.size() + 1;
    row.held.push_back(std::move(*it));
  }
  if (row.heldBytes > kMaxRecordBytes) StartAttackResponse(state, row);
}

}  // namespace

void ReceiveBytes(CoreState& state, ConnectionId id, std::string_view bytes) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || row->attack) return;
  row->ResetTimeout();
  state.table.NotifyChanged(*row);
  std::vector<wire::Record> records = row->reader.Feed(bytes);
  if (row->reader.overflowed()) {
    StartAttackResponse(state, *row);
    return;
  }
  // An idle connection keeps no buffer.
  if (row->reader.buffered() == 0) row->reader = wire::RecordReader(kMaxRecordBytes);
  HandleRecords(state, id, std::move(records));
}

void HandleRecords(CoreState& state, ConnectionId id, std::vector<wire::Record> records) {
  for (auto it = records.begin(); it != records.end(); ++it) {
    ConnectionRow* row = state.table.Find(id);
    if (row == nullptr || row->attack) return;
    if (row->busy) {
      Hold(state, *row, it, records.end());
      return;
    }
    HandleRecord(state, *row, *it);
  }
}

void FinishHandling(CoreState& state, ConnectionId id) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  row->busy = false;
  std::vector<wire::Record> held = std::move(row->held);
  row->held = {};
  row->heldBytes = 0;
  HandleRecords(state, id, std::move(held));
}

}  // namespace tovalo::doriradu
