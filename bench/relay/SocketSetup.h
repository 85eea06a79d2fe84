#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/platform/FileLimit.h"

namespace tovalo::bench {

// The socket address of a dotted IPv4 host inside 127.0.0.0/8; nothing for any other host:
// the benchmark programs never touch a real network.
std::optional<sockaddr_in> LoopbackAddress(const std::string& host, std::uint16_t port);

// Non-blocking, and TCP_NODELAY so that delayed ACKs do not sit on the latency tail.
bool PrepareStreamSocket(int fd);

using platform::RaiseOpenFileLimit;

}  // namespace tovalo::bench
