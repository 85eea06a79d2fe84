/*
 * Looks for the VmRSS line, where "VmRSS: 2048 kB" gives 2,097,152 bytes; a process that is gone
 * or has no such line yields nothing.
 */
#include "ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tovalo::loadgen {

std::optional<std::uint64_t> ResidentBytes(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    std::uint64_t kib = 0;
    if (fields >> kib) return kib * 1024;
  }
  return std::nullopt;
}

}  // namespace tovalo::loadgen
