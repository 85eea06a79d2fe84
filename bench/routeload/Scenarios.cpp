/*
 * Runs the measured scenarios one after another on the same swarm and traffic. Each starts a fresh
 * run of the traffic, takes a snapshot of the counters at both edges of its window, and builds its
 * figures from the differences, so what earlier scenarios left in the counters drops out.
 * Saturation and rate drain after the second snapshot, while fanout waits within each round.
 * RunScenarios picks the scenarios by name and passes each result on before the next one starts.
 */
#include "bench/routeload/Scenarios.h"

#include <algorithm>

#include "bench/routeload/ProcessStat.h"
#include "bench/routeload/QueuedScenario.h"

namespace tovalo::bench {
namespace {

using Seconds = std::chrono::duration<double>;

// What the counters read at one edge of the measured window.
struct Snapshot {
  Clock::time_point at;
  std::uint64_t arrivals;
  std::uint64_t receiptsBack;
  // Nothing when the server's CPU time could not be read; the figures built on it are then left
  // out rather than shown as 0.
  std::optional<double> serverCpuUs;
  double ownCpuUs;
};

Snapshot Take(ScenarioContext& context) {
  return Snapshot{Clock::now(), context.traffic.counts().arrivals,
                  context.traffic.counts().receiptsBack,
                  ProcessCpuMicros(context.options.serverPid), OwnCpuMicros()};
}

// Rates and CPU cost per delivered message over the window between two snapshots.
void AddWindowFigures(Figures& figures, const Snapshot& from, const Snapshot& to) {
  // For example, 1000 arrivals in a window of 2 s give 500 msgs_per_s, and 30000 us of server CPU
  // over them give 30 cpu_us_per_msg.
  const double seconds = Seconds(to.at - from.at).count();
  const auto delivered = static_cast<double>(to.arrivals - from.arrivals);
  figures.Add("window_s", seconds, 2);
  figures.Add("delivered", delivered);
  figures.Add("msgs_per_s", seconds > 0 ? delivered / seconds : 0);
  // Left out while no receipt has ever come back. Once some came before the window, a window
  // without new ones shows 0, so a standstill stays visible.
  if (to.receiptsBack > from.receiptsBack || from.receiptsBack > 0)
    figures.Add("receipts_per_s",
                static_cast<double>(to.receiptsBack - from.receiptsBack) / seconds);
  if (from.serverCpuUs && to.serverCpuUs) {
    const double serverCpuUs = *to.serverCpuUs - *from.serverCpuUs;
    figures.Add("server_cpu_s", serverCpuUs / 1e6, 2);
    if (delivered > 0) figures.Add("cpu_us_per_msg", serverCpuUs / delivered, 2);
  }
  if (delivered > 0)
    figures.Add("gen_cpu_us_per_msg", (to.ownCpuUs - from.ownCpuUs) / delivered, 2);
}

// Sorts its own copy, so the caller's order is kept. The values must not be empty; of an even
// number it takes the upper middle one, so 1, 2, 3, 4 give 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

Figures RunSaturation(ScenarioContext& context, bool receipts) {
  const Options& options = context.options;
  Traffic& traffic = context.traffic;
  traffic.StartRun(receipts, /*refill=*/true, /*recordLatencies=*/false);
  // Slot by slot, so every client has its first message out before any sends its second.
  for (int slot = 0; slot < options.inflight; ++slot)
    for (int client = 0; client < context.swarm.clients(); ++client) traffic.SendToRandom(client);
  PollUntil(context, Clock::now() + ToDuration(options.warmupSeconds));
  // Taken after the warm-up, whose arrivals and CPU time thus stay out of the window.
  const Snapshot from = Take(context);
  PollUntil(context, from.at + ToDuration(options.durationSeconds));
  // Taken before the drain, or the messages that trickle in after the window would raise its rate.
  const Snapshot to = Take(context);
  Drain(context);

  Figures figures(receipts ? "saturation_receipts" : "saturation");
  figures.Add("clients", context.swarm.clients());
  figures.Add("inflight", options.inflight);
  AddWindowFigures(figures, from, to);
  AddCheckFigures(figures, context);
  return figures;
}

Figures RunRate(ScenarioContext& context, bool receipts) {
  const Options& options = context.options;
  Traffic& traffic = context.traffic;
  traffic.StartRun(receipts, /*refill=*/false, /*recordLatencies=*/true);
  const Snapshot from = Take(context);
  // The sending schedule starts at the snapshot's own time, so the window and the offered load
  // begin together.
  const std::uint64_t sent =
      OfferAtRate(context, from.at, from.at + ToDuration(options.durationSeconds));
  const Snapshot to = Take(context);
  Drain(context);

  Figures figures(receipts ? "rate_receipts" : "rate");
  figures.Add("clients", context.swarm.clients());
  figures.Add("offered_per_s", options.rate);
  figures.Add("sent", static_cast<double>(sent));
  AddWindowFigures(figures, from, to);
  AddLatencyFigures(figures, traffic.latenciesMs());
  AddCheckFigures(figures, context);
  return figures;
}

Figures RunFanout(ScenarioContext& context) {
  const Options& options = context.options;
  Traffic& traffic = context.traffic;
  const int clients = context.swarm.clients();
  traffic.StartRun(/*receipts=*/false, /*refill=*/false, /*recordLatencies=*/false);
  std::vector<double> firstMs, lastMs;
  const Snapshot from = Take(context);
  for (int round = 0; round < options.fanoutRounds; ++round) {
    // Must come before the send, so that the first and last arrival read below belong to this
    // round.
    traffic.ForgetArrivals();
    // Copies lost in earlier rounds stay under way, so a round is complete when the count is back
    // at this level, not at 0. With 2 lost before and 20 clients, it rises to 22 and the round
    // ends at 2.
    const std::size_t underWayBefore = traffic.check().underWay();
    const auto sentAt = Clock::now();
    traffic.SendToEveryone(round % clients);
    PollUntil(context, sentAt + ToDuration(options.drainSeconds),
              [&] { return traffic.check().underWay() <= underWayBefore; });
    // A round that ran out of time adds no times; it shows only as rounds_complete below rounds.
    if (traffic.check().underWay() <= underWayBefore && traffic.lastArrival()) {
      firstMs.push_back(
          std::chrono::duration<double, std::milli>(*traffic.firstArrival() - sentAt).count());
      lastMs.push_back(
          std::chrono::duration<double, std::milli>(*traffic.lastArrival() - sentAt).count());
    }
    // A pause between rounds, so each one starts from an idle server.
    PollUntil(context, Clock::now() + std::chrono::milliseconds(100));
  }
  // No drain is needed first: each round has already waited up to drainSeconds for its copies.
  const Snapshot to = Take(context);

  Figures figures("fanout");
  figures.Add("recipients", clients);
  figures.Add("rounds", options.fanoutRounds);
  figures.Add("rounds_complete", static_cast<double>(lastMs.size()));
  if (!lastMs.empty()) {
    figures.Add("first_copy_ms", Median(firstMs), 3);
    figures.Add("last_copy_ms", Median(lastMs), 3);
    figures.Add("last_copy_max_ms", *std::max_element(lastMs.begin(), lastMs.end()), 3);
  }
  const auto delivered = static_cast<double>(to.arrivals - from.arrivals);
  figures.Add("delivered", delivered);
  if (delivered > 0 && from.serverCpuUs && to.serverCpuUs)
    figures.Add("cpu_us_per_msg", (*to.serverCpuUs - *from.serverCpuUs) / delivered, 2);
  AddCheckFigures(figures, context);
  return figures;
}

std::vector<Figures> RunScenarios(ScenarioContext& context,
                                  const std::function<void(const Figures&)>& report) {
  const std::string& chosen = context.options.scenario;
  const bool all = chosen == "all";
  std::vector<Figures> results;
  const auto run = [&](Figures figures) {
    report(figures);
    results.push_back(std::move(figures));
  };
  if (all || chosen == "saturation") {
    // With "all" both variants run, whatever options.receipts says; a scenario named alone runs
    // just the variant that option picks.
    if (all || !context.options.receipts) run(RunSaturation(context, false));
    if (all || context.options.receipts) run(RunSaturation(context, true));
  }
  if (all || chosen == "rate") {
    if (all || !context.options.receipts) run(RunRate(context, false));
    if (all || context.options.receipts) run(RunRate(context, true));
  }
  if (all || chosen == "fanout") run(RunFanout(context));
  if (chosen == "queued") run(RunQueued(context));
  return results;
}

}  // namespace tovalo::bench
