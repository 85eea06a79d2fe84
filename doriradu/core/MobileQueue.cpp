#include "doriradu/core/MobileQueue.h"

namespace tovalo::doriradu {

void MobileQueue::Add(std::string to, std::string from, std::string text) {
  entries_.push_back({std::move(to), std::move(from), std::move(text)});
  Notify(MobileQueueChange::Inserted, entries_.size() - 1);
}

void MobileQueue::RemoveRow(std::size_t row) {
  if (row >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  Notify(MobileQueueChange::Removed, row);
}

// The entries go unsent: delivering to phones was never part of this server.
void MobileQueue::Tick() {
  counter_ += kCountPerTick;
  if (counter_ < kCountToEmpty || entries_.empty()) return;
  entries_.clear();
  counter_ = 0;
  Notify(MobileQueueChange::Cleared, 0);
}

}  // namespace tovalo::doriradu
