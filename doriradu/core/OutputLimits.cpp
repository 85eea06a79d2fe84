/*
 * Treats each connection's output as one running byte stream: sentBytes is the total queued so far
 * and messageStarts holds the offsets where "message" records begin. Subtracting the bytes still
 * pending tells how far the socket has got. Queuing output checks the limits and may mark the row
 * for dropping or start the soft-limit timer; taken output trims the offsets and may cancel that
 * timer. The drop itself runs later from the scheduler.
 */
#include "doriradu/core/OutputLimits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/wire/Record.h"
#include "common/wire/Separators.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

struct UnsentMessage {
  std::string time, from, text;
};

// "message" records not a byte of which was handed to the socket, oldest first.
std::vector<UnsentMessage> UnsentMessages(const ConnectionRow& row, const std::string& unsent) {
  std::vector<UnsentMessage> messages;
  // With 1000 bytes queued in all and 300 unsent, 700 have been handed over: a record starting at
  // 650 is partly out and is skipped, one starting at 800 is found at index 100 of the unsent
  // bytes. The min keeps the subtraction from wrapping.
  const std::uint64_t handed =
      row.sentBytes - std::min<std::uint64_t>(unsent.size(), row.sentBytes);
  for (const std::uint64_t start : row.messageStarts) {
    if (start < handed) continue;
    const std::size_t at = static_cast<std::size_t>(start - handed);
    const std::size_t end = unsent.find(wire::kRecordTerminator, at);
    if (at >= unsent.size() || end == std::string::npos) break;
    const wire::RecordView record = wire::ViewRecord(std::string_view(unsent).substr(at, end - at));
    messages.push_back(
        {std::string(record.field(3)), std::string(record.field(1)), std::string(record.field(2))});
  }
  return messages;
}

// Back to the queued list, ahead of anything queued for that name meanwhile, oldest first;
// what the list's bounds refuse is logged once.
void Requeue(CoreState& state, const std::string& alias, std::vector<UnsentMessage> messages) {
  if (messages.empty()) return;
  const std::optional<std::int64_t> first = state.queued.FirstOrderFor(alias);
  // If the oldest message queued for this name has order 5, three returning ones take 2, 3 and 4;
  // the number may fall below 0. With nothing queued no order is passed and the 0 goes unused.
  std::int64_t order = first ? *first - static_cast<std::int64_t>(messages.size()) : 0;
  std::size_t refused = 0;
  for (UnsentMessage& message : messages) {
    const auto result =
        state.queued.Add(std::move(message.time), alias, std::move(message.from),
                         SharedText(std::move(message.text)),
                         first ? std::optional<std::int64_t>(order++) : std::nullopt);
    if (result != QueuedMessages::AddResult::Added) ++refused;
  }
  if (refused > 0)
    state.Log("Refused " + std::to_string(refused) + " of the messages " + alias +
              " did not take: the queued-message list holds its most for that name");
}

void DropNow(CoreState& state, ConnectionId id) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || row->attack || !row->dropping) return;
  // Unsent bytes, name and pending count are taken before RemoveConnection, after which row must
  // not be used.
  const std::string unsent = state.host.UnsentBytes(id);
  std::vector<UnsentMessage> messages = UnsentMessages(*row, unsent);
  const std::string alias = row->username;
  const std::size_t pending = state.host.PendingBytes(id);
  state.Log({alias, " has been removed from the list because ", std::to_string(pending),
             " bytes sent to him/her were not taken"});
  RemoveConnection(state, id, true, true);
  if (!alias.empty()) Requeue(state, alias, std::move(messages));
  BroadcastUserList(state);
}

// Only marks the row; removal waits for a scheduled callback, so the row does not vanish under the
// caller's reference. The callback keeps the id and looks the row up again, since it may be gone
// by then.
void Drop(CoreState& state, ConnectionRow& row) {
  row.dropping = true;
  state.scheduler.Cancel(row.softLimitTimer);
  const ConnectionId id = row.id;
  state.scheduler.After(milliseconds(0), [&state, id] { DropNow(state, id); });
}

// Records wholly or partly handed to the socket are its own now.
void Forget(ConnectionRow& row, std::size_t pending) {
  const std::uint64_t handed = row.sentBytes - std::min<std::uint64_t>(pending, row.sentBytes);
  while (!row.messageStarts.empty() && row.messageStarts.front() < handed)
    row.messageStarts.pop_front();
}

void ArmSoftLimit(CoreState& state, ConnectionRow& row) {
  const ConnectionId id = row.id;
  row.softLimitTimer = state.scheduler.After(kOutputSoftLimitTime, [&state, id] {
    ConnectionRow* r = state.table.Find(id);
    if (r == nullptr) return;
    // The timer has fired, so its id is cleared; OutputQueued arms a new one only when this is 0.
    r->softLimitTimer = 0;
    if (r->usable() && state.host.PendingBytes(id) > kOutputSoftLimit) Drop(state, *r);
  });
}

}  // namespace

void OutputQueued(CoreState& state, ConnectionRow& row, std::size_t bytes, bool message) {
  // A record starts at the total before its own bytes are added, so the offset must be stored
  // first.
  if (message) row.messageStarts.push_back(row.sentBytes);
  row.sentBytes += bytes;
  const std::size_t pending = state.host.PendingBytes(row.id);
  Forget(row, pending);
  if (pending > kOutputHardLimit) {
    Drop(state, row);
  } else if (pending > kOutputSoftLimit && row.softLimitTimer == 0) {
    ArmSoftLimit(state, row);
  }
}

void OutputTaken(CoreState& state, ConnectionId id) {
  ConnectionRow* row = state.table.Find(id);
  if (row == nullptr || !row->usable()) return;
  const std::size_t pending = state.host.PendingBytes(id);
  Forget(*row, pending);
  if (pending <= kOutputSoftLimit) state.scheduler.Cancel(row->softLimitTimer);
}

}  // namespace tovalo::doriradu
