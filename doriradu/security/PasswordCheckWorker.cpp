#include "doriradu/security/PasswordCheckWorker.h"

#include <utility>

namespace tovalo::doriradu {

PasswordCheckWorker::PasswordCheckWorker(Poster postToEventThread, Check check)
    : post_(std::move(postToEventThread)), check_(std::move(check)), thread_([this] { Run(); }) {}

PasswordCheckWorker::~PasswordCheckWorker() {
  alive_->store(false);
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  dropped.clear();  // outside the lock: the callbacks' captures may do anything when destroyed
  thread_.join();
}

void PasswordCheckWorker::Submit(std::string candidate, std::string stored, OnDone onDone) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(candidate), std::move(stored), std::move(onDone)});
  }
  wake_.notify_one();
}

void PasswordCheckWorker::Run() {
  while (auto job = NextJob()) {
    const bool matches = RunCheck(*job);
    Deliver(std::move(job->onDone), matches);
  }
}

std::optional<PasswordCheckWorker::Job> PasswordCheckWorker::NextJob() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
  if (stopping_) return std::nullopt;
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

// An exception must not end the process from this thread: a check that fails refuses.
bool PasswordCheckWorker::RunCheck(const Job& job) const {
  try {
    return check_(job.candidate, job.stored);
  } catch (...) {
    return false;
  }
}

// The poster is called without the lock held, so a poster that runs the task at once cannot
// deadlock on Submit; the alive flag drops whatever runs after the destructor.
void PasswordCheckWorker::Deliver(OnDone onDone, bool matches) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || !onDone) return;
  }
  post_([alive = alive_, onDone = std::move(onDone), matches] {
    if (alive->load()) onDone(matches);
  });
}

}  // namespace tovalo::doriradu
