// The adapter's continuation queue on a real Qt event loop. Only orderings that hold
// whatever the machine's speed are checked; timings belong to the core's fake clock.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doriradu/net/ContinuationQueue.h"

namespace tovalo::doriradu {
namespace {

using std::chrono::milliseconds;

class ContinuationQueueTest : public ::testing::Test {
 protected:
  // Runs the event loop until the queue is empty, for at most ten seconds.
  bool RunUntilEmpty() {
    QDeadlineTimer deadline(10'000);
    while (queue_.size() > 0 && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return queue_.size() == 0;
  }

  ContinuationQueue queue_;
  std::vector<std::string> ran_;
};

TEST_F(ContinuationQueueTest, RunsByDueTimeAndEqualDelaysInSchedulingOrder) {
  queue_.Schedule(milliseconds(50), [this] { ran_.push_back("later"); });
  queue_.Schedule(milliseconds(0), [this] { ran_.push_back("first"); });
  queue_.Schedule(milliseconds(0), [this] { ran_.push_back("second"); });
  EXPECT_TRUE(ran_.empty());  // never inside Schedule
  ASSERT_TRUE(RunUntilEmpty());
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "second", "later"}));
}

TEST_F(ContinuationQueueTest, CancelledContinuationNeverRuns) {
  const TimerHandle doomed = queue_.Schedule(milliseconds(0), [this] { ran_.push_back("x"); });
  queue_.Schedule(milliseconds(0), [this] { ran_.push_back("kept"); });
  queue_.Cancel(doomed);
  queue_.Cancel(doomed);        // twice: ignored
  queue_.Cancel(TimerHandle{999});  // unknown: ignored
  ASSERT_TRUE(RunUntilEmpty());
  EXPECT_EQ(ran_, (std::vector<std::string>{"kept"}));
}

// A continuation may cancel one due in the same turn, and schedule new ones; the new ones
// run after it returns, in order.
TEST_F(ContinuationQueueTest, ContinuationsMayScheduleAndCancelOthers) {
  TimerHandle second = 0;
  queue_.Schedule(milliseconds(0), [this, &second] {
    ran_.push_back("first");
    queue_.Cancel(second);
    queue_.Schedule(milliseconds(0), [this] { ran_.push_back("chained-1"); });
    queue_.Schedule(milliseconds(0), [this] { ran_.push_back("chained-2"); });
    ran_.push_back("first-done");
  });
  second = queue_.Schedule(milliseconds(0), [this] { ran_.push_back("second"); });
  ASSERT_TRUE(RunUntilEmpty());
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "first-done", "chained-1", "chained-2"}));
}

// A long chain of continuations that each schedule the next, the way a broadcast walks
// the table, reaches its end.
TEST_F(ContinuationQueueTest, LongChainRunsToItsEnd) {
  int remaining = 10'000;
  std::function<void()> step = [&] {
    if (--remaining > 0) queue_.Schedule(milliseconds(0), step);
  };
  queue_.Schedule(milliseconds(0), step);
  ASSERT_TRUE(RunUntilEmpty());
  EXPECT_EQ(remaining, 0);
}

}  // namespace
}  // namespace tovalo::doriradu
