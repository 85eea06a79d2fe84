#include "client/core/EntryCompletion.h"

#include <algorithm>

namespace tovalo::client {
namespace {

// Lower case of a Windows-1252 letter: ASCII, the accented capitals 0xC0 to 0xDE (not the
// multiplication sign 0xD7), and the four capitals of 0x80 to 0x9F.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // OE
    case 0x8E:  // Z caron
      return static_cast<unsigned char>(c + 16);
    case 0x9F:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

}  // namespace

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return Lower(static_cast<unsigned char>(a)) == Lower(static_cast<unsigned char>(b));
  });
}

std::optional<Completion> EntryCompletion::TextChanged(std::string_view text, std::size_t caret,
                                                       const std::vector<std::string>& history) {
  if (text.empty() || suppressNext_) {
    suppressNext_ = false;
    return std::nullopt;
  }
  for (const std::string& earlier : history) {
    if (!StartsWithIgnoringCase(earlier, text)) continue;
    return Completion{earlier, std::min(caret, earlier.size())};
  }
  return std::nullopt;
}

void EntryCompletion::DeletePressed(bool entryEmpty) {
  if (!entryEmpty) suppressNext_ = true;
}

}  // namespace tovalo::client
