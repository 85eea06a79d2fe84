#include "doriradu/security/LoginThrottle.h"

#include <algorithm>

namespace tovalo::doriradu {
namespace {
// Far past the point where the delay reaches its cap; keeps the count from overflowing.
constexpr int kCountCeiling = 1000;
// 1 s doubled this often exceeds the 30 s cap.
constexpr int kDoublingsToCap = 5;
}  // namespace

LoginThrottle::milliseconds LoginThrottle::DelayAfterLastFailure() const {
  if (failures_ < kFreeAttempts) return milliseconds{0};
  const int doublings = std::min(failures_ - kFreeAttempts, kDoublingsToCap);
  return std::min(kFirstDelay * (1 << doublings), kLongestDelay);
}

// A clock that went backwards never makes the wait longer than the delay itself.
LoginThrottle::milliseconds LoginThrottle::DelayBeforeNextCheck(milliseconds now) const {
  const milliseconds delay = DelayAfterLastFailure();
  const milliseconds elapsed = std::max(now - lastFailureAt_, milliseconds{0});
  return std::max(delay - elapsed, milliseconds{0});
}

void LoginThrottle::RecordResult(bool ok, milliseconds now) {
  if (ok) {
    failures_ = 0;
    return;
  }
  failures_ = std::min(failures_ + 1, kCountCeiling);
  lastFailureAt_ = now;
}

}  // namespace tovalo::doriradu
