#pragma once
#include <functional>
#include <vector>

#include "bench/routeload/Figures.h"
#include "bench/routeload/Options.h"
#include "bench/routeload/Swarm.h"
#include "bench/routeload/Traffic.h"

namespace tovalo::bench {

struct ScenarioContext {
  Swarm& swarm;
  Traffic& traffic;
  const Options& options;
  Clock::time_point hardDeadline;  // past it the generator gives up (exit code 3)
};

// Polls until the time or until done() holds. Ends the process past the hard deadline.
void PollUntil(ScenarioContext& context, Clock::time_point until,
               const std::function<bool()>& done = {});

// Every client keeps options.inflight messages under way; delivered messages per second
// over the window after the warm-up.
Figures RunSaturation(ScenarioContext& context, bool receipts);
// options.rate messages per second offered for the window; latency from send to arrival.
Figures RunRate(ScenarioContext& context, bool receipts);
// Messages naming every client; time until the first and the last copy arrive.
Figures RunFanout(ScenarioContext& context);

// The scenarios options.scenario names ("all": each of them, saturation and rate both
// without and with receipts), each result handed to report as soon as it is known.
std::vector<Figures> RunScenarios(ScenarioContext& context,
                                  const std::function<void(const Figures&)>& report);

}  // namespace tovalo::bench
