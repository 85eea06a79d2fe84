/*
 * Folds names through a table built at compile time, so the result does not depend on the locale.
 * NameIndex stores its names folded and folds each asked name too, which makes its look-ups blind
 * to letter case.
 */
#include "common/ini/IniNames.h"

#include <algorithm>
#include <array>

namespace tovalo::ini {
namespace {

// Starts with every byte mapped to itself, then overrides the capitals: 0xC9 becomes 0xE9. Without
// the exception 0xD7 would fold to 0xF7, the division sign.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
  // Windows-1252 capitals with accents: 0xC0-0xDE except the multiplication sign 0xD7.
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) t[c] = static_cast<unsigned char>(c + 32);
  }
  t[0x8A] = 0x9A;  // S caron
  t[0x8C] = 0x9C;  // OE ligature
  t[0x8E] = 0x9E;  // Z caron
  t[0x9F] = 0xFF;  // Y diaeresis
  return t;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

}  // namespace

// char may be signed, so a byte such as 0xC9 must become unsigned before it can index the table.
char FoldLetterCase(char c) { return static_cast<char>(kFold[static_cast<unsigned char>(c)]); }

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldLetterCase(c);
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldLetterCase(x) == FoldLetterCase(y);
         });
}

void NameIndex::Add(std::string_view name, std::size_t pos) {
  std::string folded = FoldName(name);
  auto it = map_.find(std::string_view(folded));
  if (it == map_.end()) it = map_.emplace(std::move(folded), std::vector<std::size_t>{}).first;
  it->second.push_back(pos);
}

void NameIndex::Remove(std::string_view name, std::size_t pos) {
  auto it = map_.find(std::string_view(FoldName(name)));
  if (it != map_.end()) {
    std::erase(it->second, pos);
    // A name without entries is dropped, so empty() stays true to the contents.
    if (it->second.empty()) map_.erase(it);
  }
  // Positions count through one list shared by all names, so every name is adjusted: removing 2
  // turns 5 into 4.
  for (auto& entry : map_) {
    for (std::size_t& p : entry.second) {
      if (p > pos) --p;
    }
  }
}

// The span points into the index, so it must not be used after a later Add, Remove or Clear.
std::span<const std::size_t> NameIndex::Find(std::string_view name) const {
  auto it = map_.find(std::string_view(FoldName(name)));
  if (it == map_.end()) return {};
  return it->second;
}

}  // namespace tovalo::ini
