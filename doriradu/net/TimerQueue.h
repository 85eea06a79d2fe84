#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "doriradu/core/Host.h"

namespace tovalo::doriradu {

// The continuations the core schedules, in order of due time (equal times in order of
// scheduling). Plain C++: the caller says what time it is, so a fake clock can drive it.
// Those due at once (after pending events: one after every forwarded message) wait in a
// plain queue; their due times never decrease, so it stays in order by itself.
class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;

  TimerHandle Schedule(Clock::time_point now, std::chrono::milliseconds delay,
                       std::function<void()> fn);
  void Cancel(TimerHandle handle);
  // Forgets every continuation; handles given out later never repeat earlier ones.
  void Clear();

  // Runs the continuations due at now(), in order, until the turn is older than budget
  // (at least one runs); the rest wait for the next turn, so events that arrived meanwhile
  // get theirs. Each continuation is taken out before it runs, so it may schedule or cancel
  // others freely. Returns how many ran.
  std::size_t RunDue(const std::function<Clock::time_point()>& now, Clock::duration budget);

  // When the first continuation is due; nothing when none waits.
  std::optional<Clock::time_point> nextDue() const;
  std::size_t size() const { return byHandle_.size() + immediateCount_; }

 private:
  using Key = std::pair<Clock::time_point, TimerHandle>;
  struct Immediate {
    Key key;
    std::function<void()> fn;  // empty once cancelled
  };

  void DropCancelledFront();

  std::map<Key, std::function<void()>> byDue_;
  std::unordered_map<TimerHandle, Clock::time_point> byHandle_;  // those in byDue_
  std::deque<Immediate> immediate_;
  std::size_t immediateCount_ = 0;  // not cancelled
  Clock::time_point lastImmediate_{};
  TimerHandle nextHandle_ = 1;
};

}  // namespace tovalo::doriradu
