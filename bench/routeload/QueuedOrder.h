#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovalo::bench {

// One message of the queued scenario as it reached the user who was away: its sequence
// number (1 for the first sent; 0 when the text was none of the scenario's) and when it
// came, in milliseconds after that user's login was accepted.
struct QueuedArrival {
  std::uint32_t seq = 0;
  double atMs = 0;
};

// How the messages of 1..expected came, judged in the order they arrived.
struct QueuedOrder {
  std::size_t received = 0;    // numbers of 1..expected seen at least once
  std::size_t missing = 0;     // numbers of 1..expected never seen
  std::size_t duplicated = 0;  // arrivals of a number seen before
  std::size_t outOfOrder = 0;  // first arrivals of a number below one seen before
  std::size_t foreign = 0;     // arrivals with no number of 1..expected
  bool inOrder() const { return duplicated == 0 && outOfOrder == 0; }
  // The first and the last arrival with a number of 1..expected.
  std::optional<double> firstMs, lastMs;
  // Between consecutive such arrivals; nothing with fewer than two of them.
  std::optional<double> gapMinMs, gapP50Ms, gapMaxMs;
};

QueuedOrder JudgeQueuedArrivals(const std::vector<QueuedArrival>& arrivals, std::uint32_t expected);

}  // namespace tovalo::bench
