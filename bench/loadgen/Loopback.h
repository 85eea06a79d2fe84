#pragma once
#include <netinet/in.h>

#include <optional>
#include <string>

namespace tovalo::loadgen {

// True for a dotted IPv4 address inside 127.0.0.0/8; every other target is refused.
bool IsLoopbackText(const std::string& host);
// The socket address of a loopback host and port, or nothing for any other host.
std::optional<sockaddr_in> LoopbackAddress(const std::string& host, std::uint16_t port);

}  // namespace tovalo::loadgen
