// routeload-config --dir DIR [--users N] [--absent-user NAME] [--port P] [--manager-port P]
// Writes the config.tvl a Doriradu under routing load starts from, and prints
// "client_port=P manager_port=P" (ports left out or 0 are chosen free).
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/routeload/Options.h"
#include "bench/routeload/ServerConfig.h"

namespace {

// Takes text only when all of it is a number from low to high: "80x" fails on the leftover, and
// 70000 does not fit a 16-bit port. value is written last, so a failure keeps what it held.
template <typename T>
bool ReadNumber(std::string_view text, T& value, T low, T high) {
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

// Returns 2 for main to pass on, which sets a wrong command line apart from the 1 of a failed
// write.
int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "routeload-config: %s\n"
               "usage: routeload-config --dir DIR [--users N] [--absent-user NAME] [--port P]\n"
               "                        [--manager-port P]\n"
               "  --users N            user1..userN, each its own alias (default 1000)\n"
               "  --absent-user NAME   one user more, whom routeload's queued scenario\n"
               "                       sends to before it logs in (letters and digits;\n"
               "                       default: none)\n"
               "  --port P, --manager-port P   0 or left out: a free port\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tovalo::bench::ServerConfig config;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Every option takes a value, so this check comes before the name is looked at.
    if (i + 1 >= argc) return Usage(std::string(name) + " needs a value");
    const std::string_view value = argv[++i];
    bool good = true;
    // Ports up to 65535 pass here; WriteServerConfig applies the lower limit, so --port 40000 ends
    // with status 1 and no usage text. A repeated option overwrites the earlier value.
    if (name == "--dir")
      config.dataDir = value;
    else if (name == "--users")
      good = ReadNumber(value, config.users, 1, tovalo::bench::kMaxClients);
    else if (name == "--absent-user")
      config.absentUser = value;
    else if (name == "--port")
      good = ReadNumber(value, config.clientPort, std::uint16_t{0}, std::uint16_t{65535});
    else if (name == "--manager-port")
      good = ReadNumber(value, config.managerPort, std::uint16_t{0}, std::uint16_t{65535});
    else
      return Usage("unknown argument " + std::string(name));
    if (!good) return Usage(std::string(name) + ": value out of range");
  }
  if (config.dataDir.empty()) return Usage("--dir is required");
  // Replaces ports left at 0 in config with the chosen ones, which the line printed at the end
  // relies on.
  if (const std::string error = tovalo::bench::WriteServerConfig(config); !error.empty()) {
    std::fprintf(stderr, "routeload-config: %s\n", error.c_str());
    return 1;
  }
  // Reached only after the save reported success, so a caller that reads the ports from stdout
  // gets none when writing failed.
  std::printf("client_port=%u manager_port=%u tls_port=%u\n",
              static_cast<unsigned>(config.clientPort), static_cast<unsigned>(config.managerPort),
              static_cast<unsigned>(config.tlsPort));
  return 0;
}
