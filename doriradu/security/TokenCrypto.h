#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// A fresh remembered-workstation token: 32 bytes from the system's random source as 64
// lower-case hex digits. Throws std::runtime_error when no random bytes can be had.
std::string NewTokenHex();

// SHA-256 of the bytes as 64 lower-case hex digits: the only form a token is kept in.
std::string Sha256Hex(std::string_view bytes);

}  // namespace tovalo::doriradu
