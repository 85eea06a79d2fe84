#pragma once
#include <functional>
#include <vector>

#include "bench/routeload/Figures.h"
#include "bench/routeload/ScenarioSteps.h"

namespace tovalo::bench {

// Every client keeps options.inflight messages under way; delivered messages per second
// over the window after the warm-up.
Figures RunSaturation(ScenarioContext& context, bool receipts);
// options.rate messages per second offered for the window; latency from send to arrival.
Figures RunRate(ScenarioContext& context, bool receipts);
// Messages naming every client; time until the first and the last copy arrive.
Figures RunFanout(ScenarioContext& context);

// The scenarios options.scenario names ("all": each of them but queued, saturation and
// rate both without and with receipts), each result handed to report as soon as it is
// known.
std::vector<Figures> RunScenarios(ScenarioContext& context,
                                  const std::function<void(const Figures&)>& report);

}  // namespace tovalo::bench
