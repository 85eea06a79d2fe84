#pragma once
#include <cstdint>
#include <string>

namespace tovalo::loadgen {

// Writes DIR/config.tvl (scrambled, through the settings engine) with the two ports and
// the users demo-user-1..N (and the encrypted ports, when not 0), each under its own login as alias. Empty on success, else why.
std::string WriteDemoConfig(const std::string& dataDir, std::uint16_t clientPort,
                            std::uint16_t managerPort, int users, std::uint16_t tlsPort = 0,
                            std::uint16_t managerTlsPort = 0);

}  // namespace tovalo::loadgen
