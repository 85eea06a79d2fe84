#pragma once
#include <cstdint>
#include <optional>

namespace tovalo::loadgen {

// The resident memory of a process in bytes (VmRSS of /proc/PID/status).
std::optional<std::uint64_t> ResidentBytes(long pid);

}  // namespace tovalo::loadgen
