/*
 * Parses dotted IPv4 text without any name lookup, so "localhost" yields nothing.
 */
#include "Loopback.h"

#include <arpa/inet.h>

namespace tovalo::loadgen {

std::optional<sockaddr_in> LoopbackAddress(const std::string& host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return std::nullopt;
  if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) return std::nullopt;
  return address;
}

bool IsLoopbackText(const std::string& host) { return LoopbackAddress(host, 1).has_value(); }

}  // namespace tovalo::loadgen
