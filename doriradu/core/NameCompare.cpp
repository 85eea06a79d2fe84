/*
 * Lowers letters one Windows-1252 byte at a time by fixed code values, so the C locale has no
 * effect, and compares names byte by byte on that same fold.
 */
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {

char FoldCase(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  // Windows-1252 capitals: 0xC0..0xDE except the multiplication sign 0xD7.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
  // These capitals lie outside the range above and are not 0x20 from their small letters: 0x8A +
  // 0x20 is 0xAA, not 0x9A.
  switch (b) {
    case 0x8A:
      return '\x9A';  // S caron
    case 0x8C:
      return '\x9C';  // OE
    case 0x8E:
      return '\x9E';  // Z caron
    case 0x9F:
      return '\xFF';  // Y diaeresis
    default:
      return c;
  }
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

}  // namespace tovalo::doriradu
