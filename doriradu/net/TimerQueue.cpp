#include "doriradu/net/TimerQueue.h"

#include <algorithm>

namespace tovalo::doriradu {

TimerHandle TimerQueue::Schedule(Clock::time_point now, std::chrono::milliseconds delay,
                                 std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  // A clock that stepped back would break the queue's order: such a one goes to the map.
  if (delay.count() <= 0 && now >= lastImmediate_) {
    lastImmediate_ = now;
    immediate_.push_back({Key{now, handle}, std::move(fn)});
    ++immediateCount_;
    return handle;
  }
  const auto due = now + std::max(delay, std::chrono::milliseconds(0));
  byDue_.emplace(Key{due, handle}, std::move(fn));
  byHandle_.emplace(handle, due);
  return handle;
}

void TimerQueue::Cancel(TimerHandle handle) {
  if (const auto it = byHandle_.find(handle); it != byHandle_.end()) {
    byDue_.erase(Key{it->second, handle});
    byHandle_.erase(it);
    return;
  }
  // Handles in the queue only grow.
  const auto it =
      std::lower_bound(immediate_.begin(), immediate_.end(), handle,
                       [](const Immediate& entry, TimerHandle h) { return entry.key.second < h; });
  if (it == immediate_.end() || it->key.second != handle || !it->fn) return;
  it->fn = nullptr;
  --immediateCount_;
  DropCancelledFront();
}

void TimerQueue::Clear() {
  byDue_.clear();
  byHandle_.clear();
  immediate_.clear();
  immediateCount_ = 0;
}

void TimerQueue::DropCancelledFront() {
  while (!immediate_.empty() && !immediate_.front().fn) immediate_.pop_front();
}

// A chain of continuations (a broadcast walks every row with pending events handled in
// between) runs on within one young turn, and so do many due at once (the logins of a
// whole office): socket events, which are what people wait for, get their turn between.
std::size_t TimerQueue::RunDue(const std::function<Clock::time_point()>& now,
                               Clock::duration budget) {
  const auto start = now();
  std::size_t ran = 0;
  for (auto time = start;; time = now()) {
    const bool fromQueue =
        !immediate_.empty() && (byDue_.empty() || immediate_.front().key < byDue_.begin()->first);
    if (!fromQueue && byDue_.empty()) break;
    const Key key = fromQueue ? immediate_.front().key : byDue_.begin()->first;
    if (key.first > time) break;
    if (ran > 0 && time - start >= budget) break;
    std::function<void()> fn;
    if (fromQueue) {
      fn = std::move(immediate_.front().fn);
      immediate_.pop_front();
      --immediateCount_;
      DropCancelledFront();
    } else {
      fn = std::move(byDue_.begin()->second);
      byHandle_.erase(key.second);
      byDue_.erase(byDue_.begin());
    }
    fn();
    ++ran;
  }
  return ran;
}

std::optional<TimerQueue::Clock::time_point> TimerQueue::nextDue() const {
  if (immediate_.empty() && byDue_.empty()) return std::nullopt;
  if (immediate_.empty()) return byDue_.begin()->first.first;
  if (byDue_.empty()) return immediate_.front().key.first;
  return std::min(immediate_.front().key.first, byDue_.begin()->first.first);
}

}  // namespace tovalo::doriradu
