// Password checks off the event thread: order, delivery only through the poster, shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "doriradu/security/PasswordCheckWorker.h"

namespace tovalo::doriradu {
namespace {

using namespace std::chrono_literals;
// Only a guard so that a broken worker fails the test instead of hanging it.
constexpr auto kGuard = 30s;

// A count that threads signal and the test waits for.
class Signal {
 public:
  // The count stays raised, so a signal given before anyone waits is not lost.
  void Raise() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // Waits for a total since construction, not for new signals, because nothing lowers the count.
  // Returns false if the total is not reached within kGuard.
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Stands in for the event loop: the worker posts here, the test thread runs the tasks.
class FakeEventLoop {
 public:
  PasswordCheckWorker::Poster Poster() {
    // The function keeps a pointer to this loop, so the loop must outlive the worker; the tests
    // declare it first for that reason.
    return [this](PasswordCheckWorker::Task task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      // Raised after the push, so a test woken by WaitForPosts finds the task in the queue.
      posted_.Raise();
    };
  }
  bool WaitForPosts(int count) { return posted_.WaitFor(count); }
  std::size_t Pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  void RunPosted() {
    std::deque<PasswordCheckWorker::Task> tasks;
    {
      std::lock_guard lock(mutex_);
      // Takes the whole queue under the lock and runs it without, so a task that posts again does
      // not deadlock. Such a task waits for the next RunPosted.
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::deque<PasswordCheckWorker::Task> tasks_;
  // Counts all posts ever made; running the tasks does not reduce it, unlike Pending.
  Signal posted_;
};

struct Delivered {
  int index;
  bool matches;
  std::thread::id thread;
};

// Submits five checks, waits until all five results are posted and only then runs them. Until
// RunPosted nothing may be delivered. Afterwards the index shows the order, and the thread id
// shows that the callbacks ran on the test thread.
TEST(PasswordCheckWorker, ResultsComeInSubmissionOrderOnlyThroughThePoster) {
  const std::string stored = HashPassword("Secret", 1000);
  const std::vector<std::pair<std::string, bool>> attempts = {
      {"Secret", true}, {"secret", false}, {"Wrong", false}, {"Secret", true}, {"", false}};

  std::mutex seenMutex;
  std::vector<std::string> checkedInOrder;
  std::atomic<int> running{0}, mostAtOnce{0};
  std::atomic<bool> checkedOnTestThread{false};
  const std::thread::id testThread = std::this_thread::get_id();
  auto check = [&](std::string_view candidate, std::string_view storedValue) {
    // The increment yields the number of checks in progress including this one, so overlapping
    // checks would push the maximum above 1.
    mostAtOnce = std::max(mostAtOnce.load(), ++running);
    if (std::this_thread::get_id() == testThread) checkedOnTestThread = true;
    {
      std::lock_guard lock(seenMutex);
      checkedInOrder.emplace_back(candidate);
    }
    const bool result = VerifyPassword(candidate, storedValue);
    --running;
    return result;
  };

  FakeEventLoop loop;
  PasswordCheckWorker worker(loop.Poster(), check);
  std::vector<Delivered> delivered;
  for (int i = 0; i < static_cast<int>(attempts.size()); ++i) {
    // The index is captured by value because the loop variable has moved on by the time the
    // callback runs.
    worker.Submit(attempts[i].first, stored, [&delivered, i](bool matches) {
      delivered.push_back({i, matches, std::this_thread::get_id()});
    });
  }
  ASSERT_TRUE(loop.WaitForPosts(static_cast<int>(attempts.size())));
  EXPECT_TRUE(delivered.empty()) << "a result arrived without the poster";

  loop.RunPosted();
  ASSERT_EQ(delivered.size(), attempts.size());
  for (int i = 0; i < static_cast<int>(attempts.size()); ++i) {
    EXPECT_EQ(delivered[i].index, i);
    EXPECT_EQ(delivered[i].matches, attempts[i].second) << attempts[i].first;
    EXPECT_EQ(delivered[i].thread, std::this_thread::get_id());
    EXPECT_EQ(checkedInOrder[i], attempts[i].first);
  }
  EXPECT_EQ(mostAtOnce, 1);
  EXPECT_FALSE(checkedOnTestThread);
}

// Holds the worker inside the first check with three more queued, then destroys it. The queued
// callbacks must be dropped while that check still runs, and its own result must not be posted
// once it ends.
TEST(PasswordCheckWorker, DestructorDropsPendingChecksAndDeliversNothing) {
  Signal firstStarted, releaseFirst, pendingDropped;
  std::atomic<int> checks{0};
  auto check = [&](std::string_view candidate, std::string_view) {
    ++checks;
    if (candidate == "first") {
      firstStarted.Raise();
      // Keeps the worker thread busy here until the test releases it, so the other three checks
      // cannot start.
      releaseFirst.WaitFor(1);
    }
    return true;
  };
  // Raises the signal when the callback holding it is destroyed unused.
  struct RaiseWhenDropped {
    explicit RaiseWhenDropped(Signal& s) : signal(s) {}
    // A copy would raise the signal a second time and spoil the count of three.
    RaiseWhenDropped(const RaiseWhenDropped&) = delete;
    ~RaiseWhenDropped() { signal.Raise(); }
    Signal& signal;
  };

  FakeEventLoop loop;
  // The optional lets the test choose when, and on which thread, the destructor runs.
  std::optional<PasswordCheckWorker> worker;
  worker.emplace(loop.Poster(), check);
  int delivered = 0;
  worker->Submit("first", "x", [&](bool) { ++delivered; });
  for (const char* candidate : {"second", "third", "fourth"}) {
    // The loop's own reference ends with each pass, so the token lives only as long as the
    // submitted callback does.
    auto token = std::make_shared<RaiseWhenDropped>(pendingDropped);
    worker->Submit(candidate, "x", [&, token](bool) { ++delivered; });
  }
  // Without this wait the destructor could drop "first" as well, and no check would have run.
  ASSERT_TRUE(firstStarted.WaitFor(1));

  // The destructor runs on its own thread because it may have to wait for the running check, which
  // in turn waits for the release below.
  std::thread destroyer([&] { worker.reset(); });
  // The outcome is kept and tested after the join: leaving the test early with a joinable thread
  // would end the whole program.
  const bool dropped = pendingDropped.WaitFor(3);  // while "first" is still running
  releaseFirst.Raise();
  destroyer.join();

  EXPECT_TRUE(dropped);
  EXPECT_EQ(checks, 1) << "pending checks ran after the destructor started";
  EXPECT_EQ(loop.Pending(), 0u) << "the running check's result was posted";
  loop.RunPosted();
  EXPECT_EQ(delivered, 0);
}

// The worker is gone at the end of the inner block, but its posted task is still in the loop.
// Running that task must neither call the callback nor touch the destroyed worker.
TEST(PasswordCheckWorker, ResultPostedBeforeDestructionIsNotDeliveredAfterIt) {
  FakeEventLoop loop;
  bool delivered = false;
  {
    PasswordCheckWorker worker(loop.Poster());
    worker.Submit("Secret", "Secret", [&](bool) { delivered = true; });
    ASSERT_TRUE(loop.WaitForPosts(1));
  }
  loop.RunPosted();
  EXPECT_FALSE(delivered);
}

TEST(PasswordCheckWorker, CheckThatThrowsRefusesAndTheWorkerGoesOn) {
  FakeEventLoop loop;
  auto check = [](std::string_view candidate, std::string_view stored) -> bool {
    if (candidate == "boom") throw std::runtime_error("KDF failed");
    return candidate == stored;
  };
  PasswordCheckWorker worker(loop.Poster(), check);
  std::vector<bool> results;
  for (const char* candidate : {"boom", "Secret"})
    worker.Submit(candidate, "Secret", [&](bool matches) { results.push_back(matches); });
  // Two posts are expected, so the check that throws also posts a result: false, in its place
  // before the second one.
  ASSERT_TRUE(loop.WaitForPosts(2));
  loop.RunPosted();
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tovalo::doriradu
