#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovalo::client {

inline constexpr int kMinPort = 1;
inline constexpr int kMaxPort = 32767;  // the port is held in a 16-bit signed number

// The Doriradu port typed or stored as decimal digits ("007" is 7); nothing when it is
// empty, not all digits or outside 1 to 32767.
std::optional<std::uint16_t> ParsePort(std::string_view text);

}  // namespace tovalo::client
