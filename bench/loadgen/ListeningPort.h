#pragma once
#include <cstdint>

namespace tovalo::loadgen {

// True when some socket of this machine listens on the TCP port (the kernel's tables in
// /proc/net/tcp and /proc/net/tcp6). Asking this way opens no connection, so the server
// under test sees nothing before the scenario starts.
bool IsListening(std::uint16_t port);

}  // namespace tovalo::loadgen
