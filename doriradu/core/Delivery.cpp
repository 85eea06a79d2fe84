#include "doriradu/core/Delivery.h"

#include <memory>
#include <string>

#include "common/wire/ClientMessages.h"
#include "doriradu/core/Connections.h"

namespace tovalo::doriradu {
namespace {

struct DeliveryJob {
  ConnectionId id;  // the connection the user logged in on; no other will do
  std::string alias, login;
  std::int64_t lastOrder = QueuedMessages::kBeforeFirst;  // the entry handled last
};
using Job = std::shared_ptr<DeliveryJob>;

void SendNext(CoreState& state, const Job& job);

// The pause after a message, then pending events, then the next one.
void PauseThenNext(CoreState& state, const Job& job) {
  state.scheduler.After(kPauseAfterQueuedMessage, [&state, job] {
    state.scheduler.After(milliseconds(0), [&state, job] { SendNext(state, job); });
  });
}

void SendNext(CoreState& state, const Job& job) {
  const ConnectionRow* row = state.table.Find(job->id);
  if (row == nullptr || !row->usable()) return;  // gone or replaced: the rest stay queued
  const QueuedMessage* entry = state.queued.NextFor(job->alias, job->lastOrder);
  if (entry == nullptr) return;
  const std::uint64_t entryId = entry->id;
  job->lastOrder = entry->order;
  state.Log("Sending queued message to " + job->login);
  const std::string record =
      wire::BuildForwardedMessage(entry->from, entry->text.str(), entry->time);
  // A message that could not go out stays for the next login.
  if (SendToConnection(state, job->id, record, SendKind::Message)) state.queued.Remove(entryId);
  PauseThenNext(state, job);
}

}  // namespace

void DeliverQueuedMessages(CoreState& state, ConnectionId id) {
  const ConnectionRow* row = state.table.Find(id);
  if (row == nullptr) return;
  auto job = std::make_shared<DeliveryJob>(DeliveryJob{id, row->username, row->login});
  state.scheduler.After(milliseconds(0), [&state, job] { SendNext(state, job); });
}

}  // namespace tovalo::doriradu
