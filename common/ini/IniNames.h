#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovalo::ini {

// Section and key names are compared without regard to letter case: both sides are folded
// to small letters of the single-byte Windows-1252 set (A-Z and the accented capitals).
char FoldLetterCase(char c);
std::string FoldName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Hashes std::string keys and std::string_view look-ups alike, so a look-up copies nothing.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Folded name -> positions of the entries of that name in an ordered list, ascending.
// Lets a lookup go straight to the entries of one name instead of scanning the list.
class NameIndex {
 public:
  // pos must lie after every position already stored (the entry was appended).
  void Add(std::string_view name, std::size_t pos);
  // Forgets the entry at pos and moves every later position down by one, as erasing
  // element pos of the list does.
  void Remove(std::string_view name, std::size_t pos);
  std::span<const std::size_t> Find(std::string_view name) const;
  void Clear() { map_.clear(); }
  bool empty() const { return map_.empty(); }

 private:
  std::unordered_map<std::string, std::vector<std::size_t>, TextHash, std::equal_to<>> map_;
};

}  // namespace tovalo::ini
