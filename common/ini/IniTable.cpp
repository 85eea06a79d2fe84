/*
 * Keeps sections and keys in file order in vectors, with name indexes beside them for lookup. The
 * indexes hold vector positions, so Append and Erase must update both together.
 */
#include "common/ini/IniTable.h"

namespace tovalo::ini {

std::size_t IniTabSection::FindKey(std::string_view key) const {
  // An empty index means the section is still small enough to scan.
  if (!keyIndex_.empty()) {
    auto positions = keyIndex_.Find(key);
    return positions.empty() ? npos : positions.front();
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (SameName(keys_[i], key)) return i;
  }
  return npos;
}

void IniTabSection::Append(std::string key, std::string value) {
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
  if (!keyIndex_.empty()) {
    keyIndex_.Add(keys_.back(), keys_.size() - 1);
  } else if (keys_.size() > kScanLimit) {
    // The 17th key triggers the index, which takes in all the keys so far, the new one included;
    // later keys are added one at a time.
    for (std::size_t i = 0; i < keys_.size(); ++i) keyIndex_.Add(keys_[i], i);
  }
}

void IniTabSection::Erase(std::size_t pos) {
  // The index goes first, because it needs the key's name, which the erase below destroys.
  if (!keyIndex_.empty()) keyIndex_.Remove(keys_[pos], pos);
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(pos));
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(pos));
}

IniTabSection* IniTable::First(std::string_view name) {
  auto positions = index_.Find(name);
  return positions.empty() ? nullptr : &sections_[positions.front()];
}

const IniTabSection* IniTable::First(std::string_view name) const {
  auto positions = index_.Find(name);
  return positions.empty() ? nullptr : &sections_[positions.front()];
}

IniTabSection& IniTable::Append(std::string name) {
  sections_.emplace_back(std::move(name));
  index_.Add(sections_.back().name(), sections_.size() - 1);
  return sections_.back();
}

void IniTable::Erase(std::size_t pos) {
  // Same order as for keys: the name must still exist when the index entry is removed.
  index_.Remove(sections_[pos].name(), pos);
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace tovalo::ini
