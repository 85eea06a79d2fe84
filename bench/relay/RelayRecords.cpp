// The relay's side of the client conversation: login, forwarding, receipts.
#include "bench/relay/RelayServer.h"
#include "common/wire/CommandWords.h"
#include "common/wire/Separators.h"

namespace tovalo::bench {
namespace {

// Field 1 of "accepted": no saved settings, no saved messages, beep on.
const std::string kAcceptedPieces =
    std::string{wire::kAcceptedSeparator, wire::kAcceptedSeparator} + "True";

}  // namespace

void RelayServer::HandleRecord(Connection& connection, const wire::RecordView& record) {
  if (!record.wellFormed()) return;
  if (!connection.validated) {
    if (record.isCommand(wire::kIam)) HandleIam(connection, record);
    return;
  }
  if (record.isCommand(wire::kMessage))
    HandleMessage(connection, record);
  else if (record.isCommand(wire::kReceived))
    HandleReceived(connection, record);
}

// Every login is accepted under its own name; the user list names only the new user.
void RelayServer::HandleIam(Connection& connection, const wire::RecordView& record) {
  connection.alias.assign(record.field(1));
  connection.validated = true;
  aliases_.Bind(connection.alias, &connection);
  ++counters_.logins;
  std::string names = connection.alias;
  names.push_back(wire::kUserListMark);
  connection.out.AppendRecord(wire::kAccepted, kAcceptedPieces, connection.alias, {});
  connection.out.AppendRecord(wire::kUserList, names, names, {});
  QueueTo(connection);
}

void RelayServer::HandleMessage(Connection& sender, const wire::RecordView& record) {
  const std::string_view dateTime = record.field(1);
  const std::string_view text = record.field(2);
  std::string_view recipients = record.field(3);
  // Every name before the last mark; text after it is ignored.
  for (std::size_t mark; (mark = recipients.find(wire::kRecipientMark)) != std::string_view::npos;
       recipients.remove_prefix(mark + 1)) {
    Connection* target = aliases_.Find(recipients.substr(0, mark));
    if (target == nullptr) {
      ++counters_.dropped;
      continue;
    }
    target->out.AppendRecord(wire::kMessage, sender.alias, text, dateTime);
    QueueTo(*target);
    ++counters_.forwarded;
  }
}

void RelayServer::HandleReceived(Connection& receiver, const wire::RecordView& record) {
  Connection* sender = aliases_.Find(record.field(2));
  if (sender == nullptr) {
    ++counters_.dropped;
    return;
  }
  sender->out.AppendRecord(wire::kReceived, receiver.alias, {}, {});
  QueueTo(*sender);
  ++counters_.receipts;
}

}  // namespace tovalo::bench
