#include "doriradu/core/MobileQueue.h"

#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {

MobileQueue::AddResult MobileQueue::Add(std::string to, std::string from, SharedText text) {
  if (entries_.size() >= kMaxTotal) return AddResult::ListFull;
  std::string folded = FoldCase(to);
  if (CountFor(to) >= kMaxPerPhone) return AddResult::PhoneFull;
  if (!budget_.FitsName(folded, text)) return AddResult::PhoneTextFull;
  if (!budget_.FitsTotal(text)) return AddResult::ListTextFull;
  budget_.Take(folded, text);
  ++version_;
  ++countByPhone_[std::move(folded)];
  entries_.push_back({std::move(to), std::move(from), std::move(text)});
  Notify(MobileQueueChange::Inserted, entries_.size() - 1);
  return AddResult::Added;
}

std::size_t MobileQueue::CountFor(std::string_view phone) const {
  const auto it = countByPhone_.find(FoldCase(phone));
  return it == countByPhone_.end() ? 0 : it->second;
}

std::size_t MobileQueue::textBytesFor(std::string_view phone) const {
  return budget_.bytesFor(FoldCase(phone));
}

void MobileQueue::Forget(const MobileMessage& entry) {
  const std::string folded = FoldCase(entry.to);
  budget_.Give(folded, entry.text);
  if (const auto it = countByPhone_.find(folded); it != countByPhone_.end() && --it->second == 0)
    countByPhone_.erase(it);
}

void MobileQueue::RemoveRow(std::size_t row) {
  if (row >= entries_.size()) return;
  Forget(entries_[row]);
  ++version_;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  Notify(MobileQueueChange::Removed, row);
}

// The entries go unsent: delivering to phones was never part of this server.
void MobileQueue::Tick() {
  counter_ += kCountPerTick;
  if (counter_ < kCountToEmpty || entries_.empty()) return;
  entries_.clear();
  countByPhone_.clear();
  budget_.Clear();
  ++version_;
  counter_ = 0;
  Notify(MobileQueueChange::Cleared, 0);
}

}  // namespace tovalo::doriradu
