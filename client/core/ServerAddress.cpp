/*
 * Reads a port number strictly, with no sign or blank accepted.
 */
#include "client/core/ServerAddress.h"

namespace tovalo::client {

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  // Leading zeros count towards the ten characters, so a longer run of them is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kMinPort || value > kMaxPort) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace tovalo::client
