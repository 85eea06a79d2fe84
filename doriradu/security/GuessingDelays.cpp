/*
 * Keeps one LoginThrottle per source in a list sorted by last failure, and a map from each source
 * to its list node. Finding a source, moving it to the back and dropping the oldest thus need no
 * scan. The two containers must change together, or the map would hold dangling iterators.
 */
#include "doriradu/security/GuessingDelays.h"

namespace tovalo::doriradu {

// A clock that went backwards keeps the entry: it is forgotten only once it is truly old.
void GuessingDelays::ForgetQuiet(milliseconds now) {
  while (!order_.empty() && now - order_.front().lastFailureAt >= kForgetAfter) {
    // The map goes first, since its key is read from the list entry.
    bySource_.erase(order_.front().source);
    order_.pop_front();
  }
}

const LoginThrottle* GuessingDelays::Find(const std::string& source, milliseconds now) {
  ForgetQuiet(now);
  const auto it = bySource_.find(source);
  return it == bySource_.end() ? nullptr : &it->second->throttle;
}

GuessingDelays::milliseconds GuessingDelays::DelayBeforeNextCheck(const std::string& source,
                                                                  milliseconds now) {
  const LoginThrottle* throttle = Find(source, now);
  return throttle == nullptr ? milliseconds{0} : throttle->DelayBeforeNextCheck(now);
}

int GuessingDelays::consecutiveFailures(const std::string& source, milliseconds now) {
  const LoginThrottle* throttle = Find(source, now);
  return throttle == nullptr ? 0 : throttle->consecutiveFailures();
}

void GuessingDelays::RecordResult(const std::string& source, bool ok, milliseconds now) {
  ForgetQuiet(now);
  const auto it = bySource_.find(source);
  if (ok) {
    if (it != bySource_.end()) {
      order_.erase(it->second);
      bySource_.erase(it);
    }
    return;
  }
  Order::iterator entry;
  if (it != bySource_.end()) {
    entry = it->second;
    // splice moves the node without invalidating the iterator held in the map.
    order_.splice(order_.end(), order_, entry);  // now the newest
  } else {
    // Room is made before inserting, so 1024 entries are never exceeded.
    if (order_.size() >= kMaxSources) {
      bySource_.erase(order_.front().source);
      order_.pop_front();
    }
    entry = order_.insert(order_.end(), Entry{source, {}, now});
    bySource_.emplace(source, entry);
  }
  entry->lastFailureAt = now;
  entry->throttle.RecordResult(false, now);
}

}  // namespace tovalo::doriradu
