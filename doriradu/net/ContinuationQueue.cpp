#include "doriradu/net/ContinuationQueue.h"

#include <algorithm>

namespace tovalo::doriradu {

ContinuationQueue::ContinuationQueue(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ContinuationQueue::RunDue);
}

TimerHandle ContinuationQueue::Schedule(std::chrono::milliseconds delay,
                                        std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  const auto due = Clock::now() + std::max(delay, std::chrono::milliseconds(0));
  byDue_.emplace(Key{due, handle}, std::move(fn));
  byHandle_.emplace(handle, due);
  Rearm();
  return handle;
}

void ContinuationQueue::Cancel(TimerHandle handle) {
  const auto it = byHandle_.find(handle);
  if (it == byHandle_.end()) return;
  byDue_.erase(Key{it->second, handle});
  byHandle_.erase(it);
  Rearm();
}

// Runs the continuations that are due. Those scheduled while this turn runs wait for the
// next turn of the event loop, unless this turn is still young: with thousands of sockets
// one turn of the loop costs more than a short chain of continuations (a broadcast sends
// to every row with pending events handled in between), and events that arrived meanwhile
// still wait no longer than the turn's budget. Each continuation is taken out before it
// runs, so it may schedule or cancel others freely.
void ContinuationQueue::RunDue() {
  const TimerHandle batchEnd = nextHandle_;
  const auto start = Clock::now();
  for (auto now = start; !byDue_.empty(); now = Clock::now()) {
    const auto it = byDue_.begin();
    const auto [due, handle] = it->first;
    if (due > now) break;
    if (handle >= batchEnd && now - start >= kTurnBudget) break;
    auto fn = std::move(it->second);
    byHandle_.erase(handle);
    byDue_.erase(it);
    fn();
  }
  Rearm();
}

void ContinuationQueue::Rearm() {
  if (byDue_.empty()) {
    timer_.stop();
    return;
  }
  const auto wait = byDue_.begin()->first.first - Clock::now();
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  timer_.start(static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000)));
}

}  // namespace tovalo::doriradu
