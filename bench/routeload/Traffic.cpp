/*
 * Generates stamped messages and judges what comes back. Send registers a stamp with the delivery
 * check and queues the message on the swarm; arrivals come in through OnRecord, which the swarm
 * calls from Poll. With refill on, an arrival or a receipt triggers the sender's next message, so
 * traffic sustains itself until StopRefill. run_ ties arrivals to the current run, and StartRun
 * moves it on and clears the run's figures.
 */
#include "bench/routeload/Traffic.h"

#include <ctime>

#include "common/wire/CommandWords.h"
#include "common/wire/Separators.h"

namespace tovalo::bench {
namespace {

// The date and time text a client puts in field 1 of its "message".
std::string CurrentDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

}  // namespace

Traffic::Traffic(Swarm& swarm, std::uint64_t seed)
    : swarm_(swarm),
      check_(swarm.clients()),
      random_(seed),
      dateTime_(CurrentDateTimeText()),
      nextSeq_(static_cast<std::size_t>(swarm.clients()), 1),
      receiptsOwedTo_(static_cast<std::size_t>(swarm.clients()), 0) {
  // everyoneField_ strings together the fields of all regular clients, so one message can name
  // them all; both are built once and reused for each send.
  for (int i = 0; i < swarm.clients(); ++i) {
    recipientFields_.push_back(swarm.alias(i) + wire::kRecipientMark);
    everyoneField_ += recipientFields_.back();
  }
}

void Traffic::StartRun(bool receipts, bool refill, bool recordLatencies) {
  // A new number makes copies still on their way from the last run count as late. nextSeq_ is not
  // reset, so a sender's sequence numbers run on.
  ++run_;
  receipts_ = receipts;
  refill_ = refill;
  recordLatencies_ = recordLatencies;
  check_.StartRun();
  counts_ = {};
  latenciesMs_.clear();
  receiptsOwedTo_.assign(receiptsOwedTo_.size(), 0);
  receiptsOwed_ = 0;
  ForgetArrivals();
}

void Traffic::ForgetArrivals() {
  firstArrival_.reset();
  lastArrival_.reset();
}

std::uint64_t Traffic::NowNs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch_).count());
}

std::uint64_t Traffic::NextRandom() {  // splitmix64
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Traffic::RandomClient() {
  return static_cast<int>(NextRandom() % static_cast<std::uint64_t>(swarm_.clients()));
}

void Traffic::SendToRandom(int sender) {
  // Draws from one value fewer and steps over the sender. With 5 clients and sender 2, draws 0 to
  // 3 become 0, 1, 3 and 4.
  int recipient = static_cast<int>(NextRandom() % static_cast<std::uint64_t>(swarm_.clients() - 1));
  if (recipient >= sender) ++recipient;
  SendTo(sender, recipient);
}

void Traffic::SendTo(int sender, int recipient) {
  Send(sender, recipient, recipientFields_[static_cast<std::size_t>(recipient)], 1);
}

void Traffic::SendToEveryone(int sender) {
  Send(sender, Stamp::kEveryClient, everyoneField_, swarm_.clients());
}

void Traffic::Send(int sender, int recipient, std::string_view recipientsField, int copies) {
  Stamp stamp;
  stamp.run = run_;
  stamp.sender = sender;
  stamp.recipient = recipient;
  stamp.seq = nextSeq_[static_cast<std::size_t>(sender)]++;
  stamp.sentNs = NowNs();
  char text[kStampTextMax];
  // copies is the number of arrivals this message should lead to: 1, or the number of regular
  // clients for a message to everyone.
  check_.Sent(stamp, copies);
  swarm_.Send(sender, wire::kMessage, dateTime_, WriteStamp(stamp, text), recipientsField);
}

void Traffic::OnRecord(int client, const wire::RecordView& record) {
  if (record.isCommand(wire::kMessage))
    OnMessage(client, record);
  else if (record.isCommand(wire::kReceived))
    OnReceipt(client);
  else if (record.isCommand(wire::kInformation))
    ++counts_.informations;
}

void Traffic::OnMessage(int receiver, const wire::RecordView& record) {
  const auto stamp = ReadStamp(record.field(2));
  if (!stamp || stamp->sender >= swarm_.clients()) {
    ++counts_.foreign;
    return;
  }
  if (stamp->run != run_) {
    ++counts_.late;
    return;
  }
  const std::string_view senderAlias = record.field(1);
  const auto verdict = check_.Delivered(receiver, swarm_.ClientOfAlias(senderAlias), *stamp);
  ++counts_.arrivals;
  // Copies with another verdict still count as arrivals but leave the times and latencies alone.
  if (verdict == DeliveryCheck::Verdict::Ok || verdict == DeliveryCheck::Verdict::OutOfOrder) {
    const auto now = Clock::now();
    if (!firstArrival_) firstArrival_ = now;
    lastArrival_ = now;
    if (recordLatencies_)
      latenciesMs_.push_back(static_cast<double>(NowNs() - stamp->sentNs) / 1e6);
  }
  // With receipts on, refill waits for the receipt in OnReceipt; otherwise the arrival itself
  // sends the next message.
  if (receipts_) {
    swarm_.Send(receiver, wire::kReceived, swarm_.alias(receiver), senderAlias, {});
    ++receiptsOwedTo_[static_cast<std::size_t>(stamp->sender)];
    ++receiptsOwed_;
  } else if (refill_) {
    SendToRandom(stamp->sender);
  }
}

void Traffic::OnReceipt(int sender) {
  ++counts_.receiptsBack;
  std::uint32_t& owed = receiptsOwedTo_[static_cast<std::size_t>(sender)];
  // A receipt nobody is owed triggers no refill, so it cannot raise the number of messages under
  // way.
  if (owed == 0) {
    ++counts_.strayReceipts;
    return;
  }
  --owed;
  --receiptsOwed_;
  if (refill_) SendToRandom(sender);
}

}  // namespace tovalo::bench
