#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "doriradu/security/PasswordHash.h"

namespace tovalo::doriradu {

// Checks manager passwords on one worker thread, so that the event thread never waits for
// the KDF. Checks run one at a time in submission order; each result reaches its onDone only
// through the poster the owner injects, which must run the task later on the event thread
// (the Qt adapter: QMetaObject::invokeMethod with Qt::QueuedConnection).
class PasswordCheckWorker {
 public:
  using Task = std::function<void()>;
  using Poster = std::function<void(Task)>;  // called on the worker thread
  using Check = std::function<bool(std::string_view candidate, std::string_view stored)>;
  using OnDone = std::function<void(bool matches)>;

  explicit PasswordCheckWorker(Poster postToEventThread, Check check = VerifyPassword);
  // Drops the pending checks, waits for the running one and delivers no result any more:
  // a task already posted that runs after this does nothing.
  ~PasswordCheckWorker();
  PasswordCheckWorker(const PasswordCheckWorker&) = delete;
  PasswordCheckWorker& operator=(const PasswordCheckWorker&) = delete;

  void Submit(std::string candidate, std::string stored, OnDone onDone);

 private:
  struct Job {
    std::string candidate;
    std::string stored;
    OnDone onDone;
  };

  void Run();
  std::optional<Job> NextJob();
  bool RunCheck(const Job& job) const;
  void Deliver(OnDone onDone, bool matches);

  Poster post_;
  Check check_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // declared last: it starts once everything above exists
};

}  // namespace tovalo::doriradu
