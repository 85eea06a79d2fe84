/*
 * Gives reconnection delays that double with each call since the last Reset, up to a ceiling.
 */
#include "client/core/RetryPlan.h"

#include <algorithm>

namespace tovalo::client {

RetryPlan::RetryPlan(std::function<double()> random, std::chrono::milliseconds first)
    : random_(std::move(random)), first_(std::max(first, std::chrono::milliseconds(1))) {}

std::chrono::milliseconds RetryPlan::NextDelay() {
  long long base = first_.count();
  // Stopping at the ceiling keeps base from overflowing as tries_ grows: from 2000 the fifth
  // doubling gives 64000, cut to 60000 next.
  for (int i = 0; i < tries_ && base < kMost.count(); ++i) base *= 2;
  base = std::min(base, static_cast<long long>(kMost.count()));
  ++tries_;
  double r = random_ ? random_() : 0.0;
  r = std::clamp(r, 0.0, 1.0);
  return std::chrono::milliseconds(base +
                                   static_cast<long long>(r * static_cast<double>(base) / 4));
}

}  // namespace tovalo::client
