#include "doriradu/core/ManagerPassword.h"

#include <mutex>
#include <utility>

#include "doriradu/core/Saving.h"
#include "doriradu/core/SettingLines.h"
#include "doriradu/security/PasswordCheckWorker.h"
#include "doriradu/security/PasswordHash.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu {
namespace {

std::chrono::milliseconds SteadyNow(ManagerState& m) {
  return m.checker != nullptr ? m.checker->SteadyNow() : std::chrono::milliseconds(0);
}

ManagerLink* LinkOf(ManagerState& m, ConnectionId id) {
  return m.link != nullptr && m.link->id == id ? m.link.get() : nullptr;
}

void TryStartCheck(CoreState& state);

// A check that ran counts for its source even when its connection has gone meanwhile (a
// guesser must not get checks for free by leaving); only the open connection is answered.
void Judge(CoreState& state, ConnectionId id, const std::string& source, bool matches) {
  ManagerState& m = state.manager;
  m.checking = false;
  m.delays.RecordResult(source, matches, SteadyNow(m));
  ManagerLink* link = LinkOf(m, id);
  if (link != nullptr && link->passwordChecking) {
    std::unique_ptr<PendingLogin> login = std::move(link->password);
    link->passwordChecking = false;
    login->judged(matches);
  }
  TryStartCheck(state);
}

// A judgement that needs no check still arrives after pending events, as a checked one does,
// so a burst of passwords never nests.
void JudgeLater(CoreState& state, const ManagerLink& link, bool matches) {
  state.scheduler.After(milliseconds(0), [&state, id = link.id, source = link.source, matches] {
    Judge(state, id, source, matches);
  });
}

void LogNoPasswordOnce(CoreState& state) {
  if (state.manager.noPasswordLogged) return;
  state.manager.noPasswordLogged = true;
  state.Log(
      "No manager password is set in config.tvl: every remote manager login is refused. "
      "Set one with tovalo2-doriradu --set-manager-password");
}

void StartCheck(CoreState& state, ManagerLink& link) {
  ManagerState& m = state.manager;
  m.checking = true;
  link.passwordChecking = true;
  const PendingLogin& login = *link.password;
  const std::string& stored = state.settings.password;
  if (stored.empty()) {
    LogNoPasswordOnce(state);
    JudgeLater(state, link, false);
    return;
  }
  if (m.checker == nullptr || login.loginPhrase != build::kLoginPhrase) {
    JudgeLater(state, link, false);
    return;
  }
  m.checker->Check(login.candidate, stored,
                   [&state, alive = m.alive, id = link.id, source = link.source](bool matches) {
                     if (*alive) Judge(state, id, source, matches);
                   });
}

// One check at a time. The open connection's password waits for a check still running
// (perhaps for a connection that has gone), then for its source's guessing delay as it
// stands once that check has counted.
void TryStartCheck(CoreState& state) {
  ManagerState& m = state.manager;
  ManagerLink* link = m.link.get();
  if (m.checking || link == nullptr || link->password == nullptr || link->passwordTimer != 0 ||
      link->passwordChecking || link->attack)
    return;
  const milliseconds now = SteadyNow(m);
  const milliseconds delay = m.delays.DelayBeforeNextCheck(link->source, now);
  if (delay.count() <= 0) {
    StartCheck(state, *link);
    return;
  }
  state.Log("Remote manager password from " + link->password->managerName + " is checked in " +
            std::to_string((delay.count() + 999) / 1000) + " s, after " +
            std::to_string(m.delays.consecutiveFailures(link->source, now)) +
            " wrong passwords in a row from " + link->source);
  link->passwordTimer = state.scheduler.After(delay, [&state, id = link->id] {
    if (ManagerLink* l = LinkOf(state.manager, id)) {
      l->passwordTimer = 0;
      TryStartCheck(state);
    }
  });
}

void StoreHash(CoreState& state, std::uint64_t version, const std::string& hash,
               const std::string& doneNote) {
  if (version != state.manager.passwordVersion) return;  // a newer password is on its way
  if (hash.empty()) {
    state.Log("The manager password could not be hashed: config.tvl keeps the one before");
    return;
  }
  state.settings.password = hash;
  state.config.ReleaseWriteHold();
  SetGeneralValue(state.config, "Password", hash);
  SaveConfig(state);
  if (!doneNote.empty()) state.Log(doneNote);
}

void HashAndStore(CoreState& state, std::string password, std::string doneNote) {
  ManagerState& m = state.manager;
  const std::uint64_t version = ++m.passwordVersion;
  m.checker->Hash(std::move(password), [&state, alive = m.alive, version,
                                        doneNote = std::move(doneNote)](std::string hash) {
    if (*alive) StoreHash(state, version, hash, doneNote);
  });
}

}  // namespace

struct WorkerPasswordChecker::HashResults {
  std::mutex mutex;
  std::deque<std::string> ready;  // in the order the worker made them
};

// The hash worker reuses the check worker's thread and ordering: its "check" makes the hash
// and queues it; the answer, delivered in the same order, takes it from the queue.
WorkerPasswordChecker::WorkerPasswordChecker(Post post)
    : hashes_(std::make_shared<HashResults>()),
      checks_(std::make_unique<PasswordCheckWorker>(post)),
      hashing_(std::make_unique<PasswordCheckWorker>(
          post, [results = hashes_](std::string_view password, std::string_view) {
            std::string hash;
            try {
              hash = HashPassword(password);
            } catch (...) {
              hash.clear();
            }
            std::lock_guard lock(results->mutex);
            results->ready.push_back(std::move(hash));
            return true;
          })) {}

WorkerPasswordChecker::~WorkerPasswordChecker() = default;

void WorkerPasswordChecker::Check(std::string candidate, std::string stored,
                                  std::function<void(bool)> done) {
  checks_->Submit(std::move(candidate), std::move(stored), std::move(done));
}

void WorkerPasswordChecker::Hash(std::string password, std::function<void(std::string)> done) {
  hashing_->Submit(std::move(password), {}, [results = hashes_, done = std::move(done)](bool) {
    std::string hash;
    {
      std::lock_guard lock(results->mutex);
      if (!results->ready.empty()) {
        hash = std::move(results->ready.front());
        results->ready.pop_front();
      }
    }
    done(std::move(hash));
  });
}

std::chrono::milliseconds WorkerPasswordChecker::SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void QueuePasswordCheck(CoreState& state, PendingLogin login,
                        std::function<void(bool matches)> judged) {
  ManagerLink* link = LinkOf(state.manager, login.id);
  if (link == nullptr) return;  // its connection has gone: nothing to answer
  if (link->password != nullptr) {
    // One password waits per connection; one more meanwhile is refused unchecked and
    // uncounted, so a peer cannot pile up work behind the guessing delay.
    state.scheduler.After(milliseconds(0), [judged = std::move(judged)] { judged(false); });
    return;
  }
  login.judged = std::move(judged);
  link->password = std::make_unique<PendingLogin>(std::move(login));
  TryStartCheck(state);
}

bool HasGuessingDelay(CoreState& state, const std::string& source) {
  ManagerState& m = state.manager;
  return m.delays.DelayBeforeNextCheck(source, SteadyNow(m)).count() > 0;
}

bool PasswordInCheck(CoreState& state, const ManagerLink& link) {
  if (link.passwordChecking) return true;
  return link.password != nullptr && link.passwordTimer == 0 &&
         !HasGuessingDelay(state, link.source);
}

void ChangeManagerPassword(CoreState& state, std::string password) {
  if (state.manager.checker == nullptr) {
    state.Log("The manager password was not changed: no password hashing is available");
    return;
  }
  state.settings.password = password;  // the next login must use it, hashed or not yet
  HashAndStore(state, std::move(password), {});
}

void HashClearTextPassword(CoreState& state) {
  const std::string& stored = state.settings.password;
  if (stored.empty() || IsPasswordHash(stored) || state.manager.checker == nullptr) return;
  HashAndStore(state, stored, "The manager password in config.tvl is now stored as a hash");
}

SaveResult StoreManagerPasswordHash(Configuration& config, const std::string& hash) {
  config.ReleaseWriteHold();
  SetGeneralValue(config, "Password", hash);
  return config.SaveConfig();
}

}  // namespace tovalo::doriradu
