/*
 * Turns a peer's address text into the key its failures are counted under. The text is parsed to
 * bytes and printed again, so different spellings of one IPv6 prefix share a key.
 */
#include "doriradu/security/GuessingSource.h"

#include <arpa/inet.h>

#include <array>
#include <cstdio>

namespace tovalo::doriradu {
namespace {

std::string Ipv4Text(const unsigned char* bytes) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, bytes, text, sizeof text);
  return text;
}

bool IsIpv4Mapped(const std::array<unsigned char, 16>& bytes) {
  for (int i = 0; i < 10; ++i)
    if (bytes[i] != 0) return false;
  return bytes[10] == 0xff && bytes[11] == 0xff;
}

}  // namespace

std::string GuessingSource(std::string_view address) {
  // Without a '%', find gives npos and substr keeps the whole text.
  const std::string text(address.substr(0, address.find('%')));  // no zone index
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return Ipv4Text(bytes.data());
  if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return std::string(address);
  // The IPv4 address is the last four of the sixteen bytes.
  if (IsIpv4Mapped(bytes)) return Ipv4Text(bytes.data() + 12);
  // Bytes 8 to 15 are the host half.
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  char prefix[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, bytes.data(), prefix, sizeof prefix);
  return std::string(prefix) + "/64";
}

}  // namespace tovalo::doriradu
