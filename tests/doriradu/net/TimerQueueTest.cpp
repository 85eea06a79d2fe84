// The adapter's continuation queue on a fake clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doriradu/net/TimerQueue.h"

namespace tovalo::doriradu {
namespace {

using std::chrono::milliseconds;
using Clock = TimerQueue::Clock;

class TimerQueueTest : public ::testing::Test {
 protected:
  TimerHandle At(milliseconds delay, std::string name) {
    return queue_.Schedule(now_, delay, [this, name] { ran_.push_back(name); });
  }
  std::size_t RunDue(Clock::duration budget = std::chrono::milliseconds(2)) {
    return queue_.RunDue([this] { return now_; }, budget);
  }

  Clock::time_point now_{std::chrono::seconds(100)};
  TimerQueue queue_;
  std::vector<std::string> ran_;
};

TEST_F(TimerQueueTest, RunsByDueTimeAndEqualDelaysInSchedulingOrder) {
  At(milliseconds(50), "later");
  At(milliseconds(0), "first");
  At(milliseconds(0), "second");
  At(milliseconds(-5), "negative is now");
  EXPECT_TRUE(ran_.empty());  // never inside Schedule
  EXPECT_EQ(queue_.nextDue(), now_);
  EXPECT_EQ(RunDue(), 3u);
  EXPECT_EQ(queue_.nextDue(), now_ + milliseconds(50));
  now_ += milliseconds(49);
  EXPECT_EQ(RunDue(), 0u);
  now_ += milliseconds(1);
  EXPECT_EQ(RunDue(), 1u);
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "second", "negative is now", "later"}));
  EXPECT_EQ(queue_.nextDue(), std::nullopt);
}

TEST_F(TimerQueueTest, CancelledContinuationNeverRuns) {
  const TimerHandle doomed = At(milliseconds(0), "x");
  At(milliseconds(0), "kept");
  queue_.Cancel(doomed);
  queue_.Cancel(doomed);            // twice: ignored
  queue_.Cancel(TimerHandle{999});  // unknown: ignored
  RunDue();
  EXPECT_EQ(ran_, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(queue_.size(), 0u);
}

// Continuations due at once and timed ones merge by due time, then by scheduling order;
// one cancelled in the middle of those due at once leaves the others in order.
TEST_F(TimerQueueTest, TimedAndImmediateOnesMergeByDueTime) {
  At(milliseconds(10), "timed");
  now_ += milliseconds(10);
  At(milliseconds(0), "now-1");
  const TimerHandle middle = At(milliseconds(0), "now-2");
  At(milliseconds(0), "now-3");
  At(milliseconds(5), "timed-later");
  queue_.Cancel(middle);
  EXPECT_EQ(queue_.size(), 4u);
  EXPECT_EQ(RunDue(), 3u);
  EXPECT_EQ(ran_, (std::vector<std::string>{"timed", "now-1", "now-3"}));
  EXPECT_EQ(queue_.nextDue(), now_ + milliseconds(5));
}

// A continuation may cancel one due in the same turn, and schedule new ones; the new ones
// run after it returns, in order, while the turn is young.
TEST_F(TimerQueueTest, ContinuationsMayScheduleAndCancelOthers) {
  TimerHandle second = 0;
  queue_.Schedule(now_, milliseconds(0), [this, &second] {
    ran_.push_back("first");
    queue_.Cancel(second);
    At(milliseconds(0), "chained-1");
    At(milliseconds(0), "chained-2");
    ran_.push_back("first-done");
  });
  second = At(milliseconds(0), "second");
  RunDue();
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "first-done", "chained-1", "chained-2"}));
}

// Once the turn is older than its budget, the continuations still due wait for the next
// turn (socket events come first), in their order; the first one always runs.
TEST_F(TimerQueueTest, TurnYieldsAfterTheBudgetAndGoesOnNextTurn) {
  int remaining = 10;
  std::function<void()> step = [&] {
    now_ += milliseconds(1);
    if (--remaining > 0) queue_.Schedule(now_, milliseconds(0), step);
  };
  queue_.Schedule(now_, milliseconds(0), step);
  At(milliseconds(0), "due with the first");
  EXPECT_EQ(RunDue(milliseconds(3)), 4u);  // step, the other, two chained steps: 3 ms
  EXPECT_EQ(ran_, (std::vector<std::string>{"due with the first"}));
  EXPECT_EQ(remaining, 7);
  EXPECT_EQ(RunDue(milliseconds(0)), 1u);
  EXPECT_EQ(remaining, 6);
  while (remaining > 0) ASSERT_GT(RunDue(milliseconds(3)), 0u);
  EXPECT_EQ(queue_.size(), 0u);
}

}  // namespace
}  // namespace tovalo::doriradu
