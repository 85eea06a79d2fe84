#pragma once
#include <cstdint>
#include <string>

namespace tovalo::bench {

// The Doriradu reads its ports as 16-bit signed values.
inline constexpr int kHighestServerPort = 32'767;

// What the Doriradu under test is started with.
struct ServerConfig {
  std::string dataDir;
  std::uint16_t clientPort = 0;   // 0: a free port is chosen
  std::uint16_t managerPort = 0;  // 0: a free port is chosen
  std::uint16_t tlsPort = 0;         // the encrypted client port; 0: a free port is chosen
  std::uint16_t managerTlsPort = 0;  // 0: a free port is chosen
  int users = 1'000;              // user1..userN, each under its login as alias
  std::string absentUser;         // one user more, for the queued scenario; empty: none
};

// Chooses the ports left at 0 (free on 127.0.0.1 at this moment, at most
// kHighestServerPort) and writes a new
// DIR/config.tvl, scrambled, through the settings engine: "#General" with both ports, beep
// on, workstation limiting off, then the users, the absent user last. Refuses to touch an
// existing config.tvl.
// Empty on success, else why not.
std::string WriteServerConfig(ServerConfig& config);

}  // namespace tovalo::bench
