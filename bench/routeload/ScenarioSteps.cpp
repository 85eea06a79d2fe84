/*
 * Holds the steps the scenarios share: waiting, sending at a steady rate, draining, and turning
 * the traffic's counters into figures. The sending and draining steps do their waiting in
 * PollUntil, which hands incoming records to the context's handler and ends the process at the
 * hard deadline. A scenario sends, drains, and only then takes the check figures, since whatever
 * is still under way at that moment is reported as lost.
 */
#include "bench/routeload/ScenarioSteps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tovalo::bench {

Clock::duration ToDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void PollUntil(ScenarioContext& context, Clock::time_point until,
               const std::function<bool()>& done) {
  SwarmHandler& handler = context.handler ? *context.handler : context.traffic;
  for (;;) {
    // Asked before the deadline is looked at, so a wait whose condition already holds returns even
    // when time is up.
    if (done && done()) return;
    const auto now = Clock::now();
    if (now >= context.hardDeadline) {
      std::fprintf(stderr, "routeload: the run went past --timeout; giving up\n");
      std::exit(3);
    }
    if (now >= until) return;
    // Waits at most 50 ms at a time, so a condition that depends on the clock is asked again even
    // when no record comes.
    context.swarm.Poll(
        std::min({until, context.hardDeadline, now + std::chrono::milliseconds(50)}) - now,
        handler);
  }
}

std::uint64_t OfferAtRate(ScenarioContext& context, Clock::time_point start, Clock::time_point end,
                          const std::function<bool()>& done) {
  Traffic& traffic = context.traffic;
  const auto interval = std::chrono::duration<double, std::nano>(1e9 / context.options.rate);
  std::uint64_t sent = 0;
  for (auto now = Clock::now(); now < end && !(done && done()); now = Clock::now()) {
    // Counted from start, not from the last send, so a late wake-up is made good by a burst. At
    // 400 per second the interval is 2.5 ms: 6 ms after start, 2 + 1 = 3 messages are due, those
    // of 0, 2.5 and 5 ms.
    const auto due = static_cast<std::uint64_t>((now - start) / interval) + 1;
    for (; sent < due; ++sent) traffic.SendToRandom(traffic.RandomClient());
    const auto next =
        start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(sent));
    PollUntil(context, std::min(next, end), done);
  }
  return sent;
}

void Drain(ScenarioContext& context) {
  // Must come before the wait: refilling would keep new messages under way.
  context.traffic.StopRefill();
  PollUntil(context, Clock::now() + ToDuration(context.options.drainSeconds),
            [&] { return context.traffic.Settled(); });
}

void AddCheckFigures(Figures& figures, ScenarioContext& context, std::string_view prefix) {
  const auto& check = context.traffic.check();
  const auto& counts = context.traffic.counts();
  const auto add = [&](std::string_view key, std::uint64_t value) {
    figures.Add(std::string(prefix) + std::string(key), static_cast<double>(value));
  };
  add("lost", check.underWay());
  add("duplicated", check.counts().duplicated);
  add("misrouted", check.counts().misrouted);
  add("out_of_order", check.counts().outOfOrder);
  add("receipts_missing", context.traffic.receiptsOwed());
  add("stray_receipts", counts.strayReceipts);
  add("informations", counts.informations);
  add("late", counts.late);
  add("closed", static_cast<std::uint64_t>(context.swarm.closedCount()));
}

void AddLatencyFigures(Figures& figures, const std::vector<double>& latenciesMs,
                       std::string_view prefix) {
  const LatencySummary summary = Summarise(latenciesMs);
  if (summary.count == 0) return;
  figures.Add(std::string(prefix) + "p50_ms", summary.p50, 3);
  figures.Add(std::string(prefix) + "p99_ms", summary.p99, 3);
  figures.Add(std::string(prefix) + "max_ms", summary.max, 3);
}

}  // namespace tovalo::bench
