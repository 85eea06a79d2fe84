#include "doriradu/net/TimerQueue.h"

#include <algorithm>

namespace tovalo::doriradu {

TimerHandle TimerQueue::Schedule(Clock::time_point now, std::chrono::milliseconds delay,
                                 std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  const auto due = now + std::max(delay, std::chrono::milliseconds(0));
  byDue_.emplace(Key{due, handle}, std::move(fn));
  byHandle_.emplace(handle, due);
  return handle;
}

void TimerQueue::Cancel(TimerHandle handle) {
  const auto it = byHandle_.find(handle);
  if (it == byHandle_.end()) return;
  byDue_.erase(Key{it->second, handle});
  byHandle_.erase(it);
}

// A chain of continuations (a broadcast walks every row with pending events handled in
// between) runs on within one young turn: with thousands of connections a turn of the
// event loop costs more than a short chain.
std::size_t TimerQueue::RunDue(const std::function<Clock::time_point()>& now,
                               Clock::duration budget) {
  const TimerHandle batchEnd = nextHandle_;
  const auto start = now();
  std::size_t ran = 0;
  for (auto time = start; !byDue_.empty(); time = now()) {
    const auto it = byDue_.begin();
    const auto [due, handle] = it->first;
    if (due > time) break;
    if (handle >= batchEnd && time - start >= budget) break;
    auto fn = std::move(it->second);
    byHandle_.erase(handle);
    byDue_.erase(it);
    fn();
    ++ran;
  }
  return ran;
}

std::optional<TimerQueue::Clock::time_point> TimerQueue::nextDue() const {
  if (byDue_.empty()) return std::nullopt;
  return byDue_.begin()->first.first;
}

}  // namespace tovalo::doriradu
