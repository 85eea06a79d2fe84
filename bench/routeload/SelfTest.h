#pragma once
#include "bench/routeload/Options.h"

namespace tovalo::bench {

// A quick check of the generator itself, run by hand: the delivery check must catch a
// duplicate, a misrouted copy, a copy out of order and a lost one; the stamp must survive
// its text; the queued scenario's judgement must count what is missing, twice or out of
// order and measure the gaps between arrivals; the absent user's name must not be one of
// the swarm; and a small run of every scenario but queued against the relay, started in
// this process, must deliver every message exactly once. Prints the figures and a
// verdict; 0 when all went well.
int RunSelfTest(const Options& options);

}  // namespace tovalo::bench
