#pragma once
#include <cstdint>

namespace tovalo::platform {

// Raises this process's open-file limit to the hard limit, so every connection the
// system allows can be served. Returns the soft limit now in force.
std::uint64_t RaiseOpenFileLimit();

}  // namespace tovalo::platform
