#pragma once
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "doriradu/core/Host.h"

namespace tovalo::doriradu {

// The continuations the core schedules, run from one QTimer in order of due time (equal
// times in order of scheduling). Socket events get their turn at least every kTurnBudget
// while continuations run, so "after pending events" really lets them in.
class ContinuationQueue : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kTurnBudget = std::chrono::milliseconds(2);

  explicit ContinuationQueue(QObject* parent = nullptr);

  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn);
  void Cancel(TimerHandle handle);
  std::size_t size() const { return byHandle_.size(); }

 private:
  using Key = std::pair<Clock::time_point, TimerHandle>;

  void RunDue();
  void Rearm();

  QTimer timer_;
  std::map<Key, std::function<void()>> byDue_;
  std::unordered_map<TimerHandle, Clock::time_point> byHandle_;
  TimerHandle nextHandle_ = 1;
};

}  // namespace tovalo::doriradu
