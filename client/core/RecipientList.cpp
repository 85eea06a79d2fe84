/*
 * Keeps people in a vector in the order they were added, with a hash map from folded name to
 * position for quick lookup. Add, Remove and Clear change both together, because a position that
 * no longer fits the vector would lead Find to the wrong person. NameSet folds names the same way
 * but keeps no order.
 */
#include "client/core/RecipientList.h"

namespace tovalo::client {

std::uint32_t PresenceColour(Presence presence) {
  switch (presence) {
    case Presence::Connected:
      return 0;
    case Presence::NotConnected:
      return 198u + 256u * 198u + 65536u * 198u;
    case Presence::Mobile:
      return 65536u * 198u;
    case Presence::NotAUser:
      return 255u;
  }
  return 0;
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool RecipientList::Add(Recipient entry) {
  // The size before push_back is the position the new entry will get.
  auto [it, added] = index_.emplace(FoldName(entry.name), entries_.size());
  if (!added) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool RecipientList::Remove(std::string_view name) {
  auto it = index_.find(FoldName(name));
  if (it == index_.end()) return false;
  const std::size_t at = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Entries behind the gap moved up one: with position 1 of four removed, 2 and 3 become 1 and 2.
  for (auto& [key, pos] : index_)
    if (pos > at) --pos;
  return true;
}

void RecipientList::Clear() {
  entries_.clear();
  index_.clear();
}

Recipient* RecipientList::Find(std::string_view name) {
  auto it = index_.find(FoldName(name));
  // The pointer leads into the vector, so a later Add or Remove may invalidate it.
  return it == index_.end() ? nullptr : &entries_[it->second];
}

const Recipient* RecipientList::Find(std::string_view name) const {
  auto it = index_.find(FoldName(name));
  return it == index_.end() ? nullptr : &entries_[it->second];
}

NameSet::NameSet(const std::vector<std::string>& names) {
  names_.reserve(names.size());
  for (const std::string& n : names) names_.emplace(FoldName(n), true);
}

bool NameSet::Contains(std::string_view name) const { return names_.count(FoldName(name)) != 0; }

}  // namespace tovalo::client
