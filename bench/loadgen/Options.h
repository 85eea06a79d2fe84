#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tovalo::loadgen {

// Hard bounds: the generator never opens more connections nor runs longer than these.
inline constexpr int kMaxClients = 20'000;
inline constexpr int kMaxTimeoutSeconds = 600;

struct Options {
  std::string mode;  // prepare, free-port, login, idle
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  std::uint16_t managerPort = 0;
  std::uint16_t tlsPort = 0, managerTlsPort = 0;  // prepare: the encrypted ports (0: default)
  bool tls = false;  // login, idle: --transport tls
  int clients = 2'000;
  int users = 0;  // prepare: how many demo users (default: clients)
  int timeoutSeconds = 60;
  long serverPid = 0;
  std::string dataDir;
};

// The usage text, for --help and for mistakes.
std::string UsageText();

// Reads argv; nothing (with a reason in error) for a wrong or missing argument, a value out
// of bounds, or a host outside 127.0.0.0/8.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

}  // namespace tovalo::loadgen
