#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

// Small text rules the setup list, the copy plan and the shortcuts share.
namespace tovalo::install {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace tovalo::install
