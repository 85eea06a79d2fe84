#pragma once
#include <chrono>

namespace tovalo::doriradu {

// Slows down password guessing on the manager port from one source (GuessingDelays keeps
// one for each): five wrong passwords in a row are answered at once; from then on a password
// is checked only once a delay has passed since the last wrong one, 1 s for the sixth attempt
// and doubling with each further one up to 30 s. A right password starts the count afresh.
// The clock is the caller's (a steady clock in milliseconds).
// Use: when a password arrives, hold it for DelayBeforeNextCheck(now); when its check is
// done, RecordResult. Take one attempt at a time so that each one counts the ones before.
class LoginThrottle {
 public:
  using milliseconds = std::chrono::milliseconds;
  static constexpr int kFreeAttempts = 5;
  static constexpr milliseconds kFirstDelay{1000};
  static constexpr milliseconds kLongestDelay{30000};

  milliseconds DelayBeforeNextCheck(milliseconds now) const;
  void RecordResult(bool ok, milliseconds now);
  int consecutiveFailures() const { return failures_; }

 private:
  milliseconds DelayAfterLastFailure() const;

  int failures_ = 0;
  milliseconds lastFailureAt_{0};
};

}  // namespace tovalo::doriradu
