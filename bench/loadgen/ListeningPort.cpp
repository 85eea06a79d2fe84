/*
 * Scans the IPv4 table first and the IPv6 one only if that has no match; a table that can't be
 * opened yields no lines and so no listener.
 */
#include "ListeningPort.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tovalo::loadgen {
namespace {

constexpr const char* kListenState = "0A";

bool ListensIn(const char* table, std::uint16_t port) {
  std::ifstream file(table);
  std::string line;
  std::getline(file, line);  // the heading
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    const auto colon = local.rfind(':');
    if (colon == std::string::npos || state != kListenState) continue;
    // Addresses are in hex with the port last: 0100007F:1404 is port 5124.
    if (std::stoul(local.substr(colon + 1), nullptr, 16) == port) return true;
  }
  return false;
}

}  // namespace

bool IsListening(std::uint16_t port) {
  return ListensIn("/proc/net/tcp", port) || ListensIn("/proc/net/tcp6", port);
}

}  // namespace tovalo::loadgen
