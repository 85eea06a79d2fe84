#pragma once
#include <chrono>
#include <functional>

namespace tovalo::client {

// The delays of the automatic reconnection: 2 s, doubling, at most 60 s, each with a random
// spread of up to a quarter added, so clients do not all come back at the same moment.
class RetryPlan {
 public:
  static constexpr std::chrono::milliseconds kFirst{2000};
  static constexpr std::chrono::milliseconds kMost{60000};

  // random: a number in [0, 1). first: the first delay (a site or a test may shorten it);
  // the delays double from it up to kMost.
  explicit RetryPlan(std::function<double()> random, std::chrono::milliseconds first = kFirst);

  std::chrono::milliseconds NextDelay();
  void Reset() { tries_ = 0; }
  int tries() const { return tries_; }

 private:
  std::function<double()> random_;
  std::chrono::milliseconds first_;
  int tries_ = 0;
};

}  // namespace tovalo::client
