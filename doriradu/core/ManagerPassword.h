#pragma once
// The manager password: checked and hashed off the event thread, guessing slowed down,
// a clear-text value from the installation replaced by its hash.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

class PasswordCheckWorker;

// The key-derivation work the core must never do on its event thread. Every answer reaches
// its callback later, on the event thread; never from inside the call.
class PasswordChecker {
 public:
  virtual ~PasswordChecker() = default;
  // Whether candidate is the password that stored holds (a marked hash or clear text).
  virtual void Check(std::string candidate, std::string stored,
                     std::function<void(bool matches)> done) = 0;
  // A new marked hash of password; "" when hashing failed.
  virtual void Hash(std::string password, std::function<void(std::string hash)> done) = 0;
  // A steady clock, for the delays between wrong passwords.
  virtual std::chrono::milliseconds SteadyNow() = 0;
};

// The real checker: two worker threads (checks, hashes); answers go through post, which
// must run the task on the event thread.
class WorkerPasswordChecker final : public PasswordChecker {
 public:
  using Post = std::function<void(std::function<void()>)>;
  explicit WorkerPasswordChecker(Post post);
  ~WorkerPasswordChecker() override;

  void Check(std::string candidate, std::string stored, std::function<void(bool)> done) override;
  void Hash(std::string password, std::function<void(std::string)> done) override;
  std::chrono::milliseconds SteadyNow() override;

 private:
  struct HashResults;
  std::shared_ptr<HashResults> hashes_;
  std::unique_ptr<PasswordCheckWorker> checks_;
  std::unique_ptr<PasswordCheckWorker> hashing_;
};

// A "password" record of the manager connection: checked once its source's guessing delay
// has passed and no other check runs; judged(matches) runs on the event thread when it is.
// Dropped unanswered and uncounted when its connection goes or is replaced before its check
// starts (a check that ran counts for its source); a second one while the
// connection's first waits is judged wrong without a check and without counting.
void QueuePasswordCheck(CoreState& state, PendingLogin login,
                        std::function<void(bool matches)> judged);

// Whether passwords from this source (GuessingSource) wait out a guessing delay now.
bool HasGuessingDelay(CoreState& state, const std::string& source);
// The connection's password is being checked, or is next once the running check ends
// (its source has no guessing delay).
bool PasswordInCheck(CoreState& state, const ManagerLink& link);

// A new manager password (from "changepassword"): in force at once; its hash replaces it
// in "#General"/"Password" as soon as the checker has made it.
void ChangeManagerPassword(CoreState& state, std::string password);

// At start: a clear-text password from config.tvl gets the same treatment.
void HashClearTextPassword(CoreState& state);

// --set-manager-password: stores the marked hash in "#General"/"Password" and saves.
SaveResult StoreManagerPasswordHash(Configuration& config, const std::string& hash);

}  // namespace tovalo::doriradu
