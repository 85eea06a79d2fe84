/*
 * Judges in one pass how a queued delivery arrived: what came, came twice, came late or never
 * came, and how the arrivals were spaced.
 */
#include "bench/routeload/QueuedOrder.h"

#include <algorithm>

#include "bench/routeload/Figures.h"

namespace tovalo::bench {

QueuedOrder JudgeQueuedArrivals(const std::vector<QueuedArrival>& arrivals,
                                std::uint32_t expected) {
  QueuedOrder order;
  // Indexed by sequence number from 1 to expected; slot 0 stays unused.
  std::vector<bool> seen(static_cast<std::size_t>(expected) + 1, false);
  std::uint32_t highest = 0;
  std::vector<double> gapsMs;
  for (const QueuedArrival& arrival : arrivals) {
    if (arrival.seq == 0 || arrival.seq > expected) {
      ++order.foreign;
      continue;
    }
    // Duplicates count towards the gaps, foreign arrivals do not.
    if (order.lastMs) gapsMs.push_back(arrival.atMs - *order.lastMs);
    if (!order.firstMs) order.firstMs = arrival.atMs;
    order.lastMs = arrival.atMs;
    if (seen[arrival.seq]) {
      ++order.duplicated;
      continue;
    }
    seen[arrival.seq] = true;
    ++order.received;
    // For arrivals 1, 3, 2 the 2 is below the highest, 3, and counts once as out of order.
    if (arrival.seq < highest) ++order.outOfOrder;
    highest = std::max(highest, arrival.seq);
  }
  // Cannot wrap below zero, since received counts distinct numbers within 1 to expected.
  order.missing = expected - order.received;
  if (!gapsMs.empty()) {
    const LatencySummary summary = Summarise(gapsMs);
    order.gapMinMs = *std::min_element(gapsMs.begin(), gapsMs.end());
    order.gapP50Ms = summary.p50;
    order.gapMaxMs = summary.max;
  }
  return order;
}

}  // namespace tovalo::bench
