/*
 * Decides line by line whether a source may still log, and counts what is left out. order_ owns
 * the entries and bySource_ points into it; Admit moves the source it is asked about to the back,
 * so the front is the one to evict. Counts leave through Take, from the entries and from evicted_.
 */
#include "doriradu/security/PeerLineLimit.h"

namespace tovalo::doriradu {

PeerLineLimit::Verdict PeerLineLimit::Admit(const std::string& source, milliseconds now) {
  auto found = bySource_.find(source);
  if (found == bySource_.end()) {
    if (bySource_.size() >= kMaxSources) {
      Entry& quiet = order_.front();
      if (quiet.dropped > 0) evicted_.push_back({quiet.source, quiet.dropped});
      // Must precede pop_front, which destroys the entry quiet refers to.
      bySource_.erase(quiet.source);
      order_.pop_front();
    }
    order_.push_back(Entry{source, {}, 0, milliseconds(0)});
    found = bySource_.emplace(source, std::prev(order_.end())).first;
  } else {
    order_.splice(order_.end(), order_, found->second);
  }
  Entry& entry = *found->second;
  while (!entry.recent.empty() && now - entry.recent.front() >= kWindow) entry.recent.pop_front();
  // After 20 lines at 0 ms, one at 999 ms is dropped and one at 1000 ms logged; dropped lines
  // never lengthen the wait.
  if (entry.recent.size() < kLinesPerSecond) {
    entry.recent.push_back(now);
    return Verdict::Log;
  }
  if (entry.dropped++ == 0) {
    entry.firstDropAt = now;
    return Verdict::DropAndWatch;
  }
  return Verdict::Drop;
}

std::vector<PeerLineLimit::Summary> PeerLineLimit::SummariesDue(milliseconds now) {
  return Take(now, false);
}

std::vector<PeerLineLimit::Summary> PeerLineLimit::TakeAll() { return Take(milliseconds(0), true); }

std::vector<PeerLineLimit::Summary> PeerLineLimit::Take(milliseconds now, bool all) {
  std::vector<Summary> due = std::move(evicted_);
  evicted_.clear();
  for (Entry& entry : order_) {
    if (entry.dropped == 0 || (!all && now - entry.firstDropAt < kSummaryAfter)) continue;
    due.push_back({entry.source, entry.dropped});
    // From zero, the next drop starts a new summary period.
    entry.dropped = 0;
  }
  return due;
}

std::string PeerLineLimit::SummaryText(const Summary& summary) {
  return std::to_string(summary.count) + " more lines from " + summary.source + " were not logged";
}

}  // namespace tovalo::doriradu
