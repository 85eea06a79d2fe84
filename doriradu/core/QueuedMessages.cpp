/*
 * Holds the queue as three structures that change together: a vector sorted by id, an index from
 * folded name to order to id, and a budget of text bytes. Add and RemoveRow are where entries come
 * and go; each updates all three, raises version_ and then calls onChange_. A lookup by name folds
 * the name, takes an id from the index and turns it into a row by binary search.
 */
#include "doriradu/core/QueuedMessages.h"

#include <algorithm>

#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {

QueuedMessages::AddResult QueuedMessages::Add(std::string time, std::string to, std::string from,
                                              SharedText text, std::optional<std::int64_t> order) {
  // Every limit is tested before anything changes, so a message refused here leaves the list,
  // index, budget and ids as they were.
  if (entries_.size() >= kMaxTotal) return AddResult::ListFull;
  std::string folded = FoldCase(to);
  const auto named = idsByName_.find(folded);
  const std::size_t count = named == idsByName_.end() ? 0 : named->second.size();
  if (count >= kMaxPerRecipient) return AddResult::RecipientFull;
  if (!budget_.FitsName(folded, text)) return AddResult::RecipientTextFull;
  if (!budget_.FitsTotal(text)) return AddResult::ListTextFull;
  // Ids and orders handed out here come after every order given (those read back at start).
  if (order && *order >= 0 && static_cast<std::uint64_t>(*order) >= nextId_)
    nextId_ = static_cast<std::uint64_t>(*order) + 1;
  // With nextId_ at 1, a given order of 50 raises it to 51: the entry gets id 51 and order 50, and
  // the next one without an order gets id 52 and order 52, so it is delivered later.
  const std::uint64_t id = nextId_++;
  const std::int64_t at = order.value_or(static_cast<std::int64_t>(id));
  auto& ids = idsByName_[folded];
  if (!ids.emplace(at, id).second) {
    if (ids.empty()) idsByName_.erase(folded);
    return AddResult::RecipientFull;  // the caller's order is taken: never overwrite
  }
  // Must come before the entry is built, which moves the text away. A new id is higher than all
  // before it, so appending keeps entries_ sorted for RowOf.
  budget_.Take(folded, text);
  ++version_;
  entries_.push_back(std::make_unique<QueuedMessage>(
      QueuedMessage{id, at, std::move(time), std::move(to), std::move(from), std::move(text)}));
  if (onChange_) onChange_(QueueChange::Inserted, entries_.size() - 1);
  return AddResult::Added;
}

std::optional<std::int64_t> QueuedMessages::FirstOrderFor(std::string_view name) const {
  const auto found = idsByName_.find(FoldCase(name));
  if (found == idsByName_.end() || found->second.empty()) return std::nullopt;
  return found->second.begin()->first;
}

// Relies on ascending ids, which may have gaps. With ids 3, 7 and 9, id 7 gives row 1, while id 8
// stops at 9 and gives nullopt.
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

std::size_t QueuedMessages::textBytesFor(std::string_view name) const {
  return budget_.bytesFor(FoldCase(name));
}

const QueuedMessage* QueuedMessages::NextFor(std::string_view name, std::int64_t afterOrder) const {
  const auto found = idsByName_.find(FoldCase(name));
  if (found == idsByName_.end()) return nullptr;
  // Strictly after: with orders 4 and 9, afterOrder 4 finds 9, even if the entry with order 4 has
  // been removed meanwhile.
  const auto next = found->second.upper_bound(afterOrder);
  if (next == found->second.end()) return nullptr;
  // RowOf is not tested because an id in the index has its entry in entries_; a change to one
  // without the other would break this.
  return entries_[*RowOf(next->second)].get();
}

bool QueuedMessages::Remove(std::uint64_t id) {
  const std::optional<std::size_t> row = RowOf(id);
  if (!row) return false;
  RemoveRow(*row);
  return true;
}

void QueuedMessages::RemoveRow(std::size_t row) {
  if (row >= entries_.size()) return;
  // Taken out of the vector first, since its name, order and text are still needed for the index
  // and the budget after the row is gone.
  const std::unique_ptr<QueuedMessage> entry = std::move(entries_[row]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  const std::string folded = FoldCase(entry->to);
  const auto found = idsByName_.find(folded);
  if (found != idsByName_.end()) {
    found->second.erase(entry->order);
    if (found->second.empty()) idsByName_.erase(found);
  }
  budget_.Give(folded, entry->text);
  ++version_;
  // Called last, when list, index and budget agree again; the row number is the one the entry had
  // before it was erased.
  if (onChange_) onChange_(QueueChange::Removed, row);
}

void QueuedMessages::Clear() {
  while (!entries_.empty()) RemoveRow(entries_.size() - 1);
}

std::string QueuedMessages::DetailText(std::size_t row) const {
  const QueuedMessage& entry = at(row);
  return "Message sent at " + entry.time + " from " + entry.from + " to " + entry.to + ":\r\n\r\n" +
         entry.text.str();
}

}  // namespace tovalo::doriradu
