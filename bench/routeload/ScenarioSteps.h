#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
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
  Clock::time_point hardDeadline;   // past it the generator gives up (exit code 3)
  SwarmHandler* handler = nullptr;  // who gets the records; the traffic when none
};

Clock::duration ToDuration(double seconds);

// Polls until the time or until done() holds. Ends the process past the hard deadline.
void PollUntil(ScenarioContext& context, Clock::time_point until,
               const std::function<bool()>& done = {});

// Sends options.rate messages per second from random clients to random clients, counted
// from start, until end or until done() holds; how many it sent.
std::uint64_t OfferAtRate(ScenarioContext& context, Clock::time_point start, Clock::time_point end,
                          const std::function<bool()>& done = {});

// Stops refilling and waits up to options.drainSeconds for what is still under way.
void Drain(ScenarioContext& context);

// The faults of the traffic's run, once everything under way had its chance to arrive;
// each key led by prefix.
void AddCheckFigures(Figures& figures, ScenarioContext& context, std::string_view prefix = {});
// p50_ms, p99_ms and max_ms, each led by prefix; nothing without latencies.
void AddLatencyFigures(Figures& figures, const std::vector<double>& latenciesMs,
                       std::string_view prefix = {});

}  // namespace tovalo::bench
