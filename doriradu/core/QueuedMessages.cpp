#include "doriradu/core/QueuedMessages.h"

#include <algorithm>

#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {

QueuedMessages::AddResult QueuedMessages::Add(std::string time, std::string to, std::string from,
                                              std::string text) {
  if (entries_.size() >= kMaxTotal) return AddResult::ListFull;
  std::set<std::uint64_t>& ids = idsByName_[FoldCase(to)];
  if (ids.size() >= kMaxPerRecipient) return AddResult::RecipientFull;
  auto entry = std::make_unique<QueuedMessage>(
      QueuedMessage{nextId_++, std::move(time), std::move(to), std::move(from), std::move(text)});
  ids.insert(entry->id);
  entries_.push_back(std::move(entry));
  if (onChange_) onChange_(QueueChange::Inserted, entries_.size() - 1);
  return AddResult::Added;
}

std::optional<std::size_t> QueuedMessages::RowOf(std::uint64_t id) const {
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), id,
                       [](const auto& entry, std::uint64_t v) { return entry->id < v; });
  if (at == entries_.end() || (*at)->id != id) return std::nullopt;
  return static_cast<std::size_t>(at - entries_.begin());
}

std::size_t QueuedMessages::CountFor(std::string_view name) const {
  const auto found = idsByName_.find(FoldCase(name));
  return found == idsByName_.end() ? 0 : found->second.size();
}

const QueuedMessage* QueuedMessages::NextFor(std::string_view name, std::uint64_t afterId) const {
  const auto found = idsByName_.find(FoldCase(name));
  if (found == idsByName_.end()) return nullptr;
  const auto next = found->second.upper_bound(afterId);
  if (next == found->second.end()) return nullptr;
  return entries_[*RowOf(*next)].get();
}

bool QueuedMessages::Remove(std::uint64_t id) {
  const std::optional<std::size_t> row = RowOf(id);
  if (!row) return false;
  RemoveRow(*row);
  return true;
}

void QueuedMessages::RemoveRow(std::size_t row) {
  if (row >= entries_.size()) return;
  const std::unique_ptr<QueuedMessage> entry = std::move(entries_[row]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  const auto found = idsByName_.find(FoldCase(entry->to));
  if (found != idsByName_.end()) {
    found->second.erase(entry->id);
    if (found->second.empty()) idsByName_.erase(found);
  }
  if (onChange_) onChange_(QueueChange::Removed, row);
}

std::string QueuedMessages::DetailText(std::size_t row) const {
  const QueuedMessage& entry = at(row);
  return "Message sent at " + entry.time + " from " + entry.from + " to " + entry.to + ":\r\n\r\n" +
         entry.text;
}

}  // namespace tovalo::doriradu
