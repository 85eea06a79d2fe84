#pragma once
// The switches the records carry as "True" or "False".
#include <string_view>

namespace tovalo::wire {

constexpr std::string_view TrueFalseText(bool value) { return value ? "True" : "False"; }

// "True" in any letter case; anything else reads as false.
constexpr bool IsTrueText(std::string_view text) {
  constexpr std::string_view kTrue = "true";
  if (text.size() != kTrue.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] | 0x20) != kTrue[i]) return false;
  return true;
}

}  // namespace tovalo::wire
