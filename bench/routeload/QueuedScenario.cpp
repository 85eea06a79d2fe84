#include "bench/routeload/QueuedScenario.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/routeload/QueuedOrder.h"
#include "bench/routeload/Stamp.h"
#include "common/wire/CommandWords.h"
#include "common/wire/Separators.h"

namespace tovalo::bench {
namespace {

// The traffic's runs count from 1, so run 0 marks the messages of this scenario.
constexpr std::uint32_t kQueuedRun = 0;
constexpr int kSender = 0;
// A delivery with nothing new for this long has stalled: the scenario ends with what came.
constexpr auto kStallLimit = std::chrono::seconds(5);
// After the last message: a surplus copy would come within the Doriradu's pause of 300 ms.
constexpr auto kAfterLast = std::chrono::seconds(1);

// Carried where other stamps carry the send time, so that messages an earlier run left
// queued on the same Doriradu are told from this run's.
std::uint64_t RunMark() {
  return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
}

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes the absent user's records and the sender's message to itself; the rest goes to
// the traffic of the other clients.
class QueuedCollector : public SwarmHandler {
 public:
  struct Arrival {
    std::uint32_t seq;  // 0: not one of the numbered messages
    Clock::time_point at;
  };

  QueuedCollector(const Swarm& swarm, Traffic& others, int absent, std::uint32_t count,
                  std::uint64_t runMark)
      : swarm_(swarm),
        others_(others),
        absent_(absent),
        count_(count),
        runMark_(runMark),
        seen_(count + 1, false) {}

  void OnRecord(int client, const wire::RecordView& record) override {
    const bool message = record.isCommand(wire::kMessage);
    if (client == absent_) {
      if (message) Collect(record);
      return;  // the user list and the like
    }
    if (message && client == kSender && IsMarker(record)) {
      markerAt_ = Clock::now();
      return;
    }
    others_.OnRecord(client, record);
  }

  const std::optional<Clock::time_point>& markerAt() const { return markerAt_; }
  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  std::size_t distinct() const { return distinct_; }
  bool complete() const { return distinct_ == count_; }

 private:
  std::optional<Stamp> OursFrom(const wire::RecordView& record, int sender) const {
    auto stamp = ReadStamp(record.field(2));
    if (!stamp || stamp->run != kQueuedRun || stamp->sentNs != runMark_ ||
        stamp->sender != sender || record.field(1) != swarm_.alias(sender))
      return std::nullopt;
    return stamp;
  }

  bool IsMarker(const wire::RecordView& record) const {
    const auto stamp = OursFrom(record, kSender);
    return stamp && stamp->recipient == kSender;
  }

  void Collect(const wire::RecordView& record) {
    const auto stamp = OursFrom(record, kSender);
    std::uint32_t seq = 0;
    if (stamp && stamp->recipient == absent_ && stamp->seq >= 1 && stamp->seq <= count_)
      seq = stamp->seq;
    arrivals_.push_back(Arrival{seq, Clock::now()});
    if (seq != 0 && !seen_[seq]) {
      seen_[seq] = true;
      ++distinct_;
    }
  }

  const Swarm& swarm_;
  Traffic& others_;
  int absent_;
  std::uint32_t count_;
  std::uint64_t runMark_;
  std::vector<bool> seen_;
  std::size_t distinct_ = 0;
  std::vector<Arrival> arrivals_;
  std::optional<Clock::time_point> markerAt_;
};

// Queues the numbered messages and the marker behind them on the sender's connection.
void SendNumbered(Swarm& swarm, const Traffic& traffic, int absent, std::uint32_t count,
                  std::uint64_t runMark) {
  const std::string toAbsent = swarm.alias(absent) + wire::kRecipientMark;
  char text[kStampTextMax];
  Stamp stamp;
  stamp.run = kQueuedRun;
  stamp.sentNs = runMark;
  stamp.sender = kSender;
  stamp.recipient = absent;
  for (stamp.seq = 1; stamp.seq <= count; ++stamp.seq)
    swarm.Send(kSender, wire::kMessage, traffic.dateTime(), WriteStamp(stamp, text), toAbsent);
  stamp.recipient = kSender;
  swarm.Send(kSender, wire::kMessage, traffic.dateTime(), WriteStamp(stamp, text),
             swarm.alias(kSender) + wire::kRecipientMark);
}

// Says on standard error why not every message came.
void ReportShortfall(const Swarm& swarm, int absent, const QueuedCollector& collector,
                     std::uint32_t count, bool deadlineNear) {
  std::string why;
  if (!swarm.loginError().empty())
    why = swarm.loginError();
  else if (!swarm.loggedInAt(absent))
    why = swarm.alias(absent) + " was not logged in";
  else
    why = std::to_string(collector.distinct()) + " of " + std::to_string(count) +
          " messages came, then " +
          (deadlineNear ? "--timeout was near"
                        : "nothing new for " + std::to_string(kStallLimit.count()) + " s");
  std::fprintf(stderr, "routeload: queued: %s\n", why.c_str());
}

void AddOrderFigures(Figures& figures, const QueuedOrder& order) {
  figures.Add("received", static_cast<double>(order.received));
  figures.Add("in_order", order.inOrder() ? 1 : 0);
  figures.Add("missing", static_cast<double>(order.missing));
  figures.Add("duplicated", static_cast<double>(order.duplicated));
  figures.Add("out_of_order", static_cast<double>(order.outOfOrder));
  figures.Add("foreign", static_cast<double>(order.foreign));
}

}  // namespace

Figures RunQueued(ScenarioContext& context) {
  const Options& options = context.options;
  Swarm& swarm = context.swarm;
  Traffic& traffic = context.traffic;
  const int absent = swarm.clients();
  const auto count = static_cast<std::uint32_t>(options.queuedMessages);
  const std::uint64_t runMark = RunMark();
  QueuedCollector collector(swarm, traffic, absent, count, runMark);
  context.handler = &collector;

  // The marker's return proves the Doriradu handled every message before it.
  const auto sentAt = Clock::now();
  SendNumbered(swarm, traffic, absent, count, runMark);
  PollUntil(context, sentAt + ToDuration(options.drainSeconds),
            [&] { return collector.markerAt().has_value(); });
  if (!collector.markerAt())
    std::fprintf(stderr, "routeload: queued: no sign after %.1f s that the messages are queued\n",
                 options.drainSeconds);

  traffic.StartRun(/*receipts=*/false, /*refill=*/false, /*recordLatencies=*/true);
  const auto loginAt = Clock::now();
  swarm.StartLogIn(absent);
  // Room left before the hard deadline for what follows the delivery.
  const auto stopBy = context.hardDeadline - ToDuration(options.drainSeconds) - 2 * kAfterLast;
  const auto over = [&] {
    if (collector.complete() || !swarm.loginError().empty()) return true;
    auto progress = std::max(loginAt, swarm.loggedInAt(absent).value_or(loginAt));
    if (!collector.arrivals().empty()) progress = collector.arrivals().back().at;
    const auto now = Clock::now();
    return now - progress >= kStallLimit || now >= stopBy;
  };
  const std::uint64_t sent = OfferAtRate(context, loginAt, Clock::time_point::max(), over);
  const bool deadlineNear = Clock::now() >= stopBy;
  const auto loggedInAt = swarm.loggedInAt(absent);
  if (loggedInAt) PollUntil(context, Clock::now() + kAfterLast);
  Drain(context);
  context.handler = nullptr;
  if (!collector.complete()) ReportShortfall(swarm, absent, collector, count, deadlineNear);

  // Records reach the handler only after the login, so arrivals mean a login time.
  std::vector<QueuedArrival> arrivals;
  for (const auto& arrival : collector.arrivals())
    arrivals.push_back(QueuedArrival{arrival.seq, MillisecondsBetween(*loggedInAt, arrival.at)});
  const QueuedOrder order = JudgeQueuedArrivals(arrivals, count);

  Figures figures("queued");
  figures.Add("messages", count);
  AddOrderFigures(figures, order);
  if (collector.markerAt())
    figures.Add("queued_ms", MillisecondsBetween(sentAt, *collector.markerAt()), 1);
  if (loggedInAt) figures.Add("login_ms", MillisecondsBetween(loginAt, *loggedInAt), 1);
  figures.AddIfKnown("first_after_login_ms", order.firstMs, 1);
  figures.AddIfKnown("gap_min_ms", order.gapMinMs, 1);
  figures.AddIfKnown("gap_p50_ms", order.gapP50Ms, 1);
  figures.AddIfKnown("gap_max_ms", order.gapMaxMs, 1);
  if (order.lastMs) figures.Add("total_s", *order.lastMs / 1e3, 2);
  figures.Add("clients", swarm.clients());
  figures.Add("others_offered_per_s", options.rate);
  figures.Add("others_sent", static_cast<double>(sent));
  AddLatencyFigures(figures, traffic.latenciesMs(), "others_");
  AddCheckFigures(figures, context, "others_");
  return figures;
}

}  // namespace tovalo::bench
