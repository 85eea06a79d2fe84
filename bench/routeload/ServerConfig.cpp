/*
 * Prepares the settings a Doriradu starts a load run with: checks the requested values, picks
 * ports for those left at 0, and writes them with the users to config.tvl in the data directory.
 * WriteServerConfig drives this and asks ChooseFreePorts for ports, which probes candidates by
 * binding them through Hold. The chosen ports are stored back into the caller's config, so the
 * caller can read them after a successful return. Failures come back as text, and an empty string
 * means success.
 */
#include "bench/routeload/ServerConfig.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "bench/relay/SocketSetup.h"
#include "bench/routeload/AbsentUser.h"
#include "common/ini/IniTab.h"

namespace tovalo::bench {
namespace {

constexpr std::string_view kGeneral = "#General";

// The ports the kernel hands out for port 0 lie above what the Doriradu takes, so a free
// port is looked for by trying ports of this range at random.
constexpr int kLowestTried = 10'000;
// Counted for each port separately; a port already set to a number uses none.
constexpr int kAttempts = 500;

// Binds port on 127.0.0.1; the socket, or -1 when the port is taken.
int Hold(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto address = LoopbackAddress("127.0.0.1", port);
  // Binding alone is enough to test the port and keep it; the socket never listens.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sockets stay bound until both ports are known, so the two choices differ.
std::string ChooseFreePorts(ServerConfig& config) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> tried(kLowestTried, kHighestServerPort);
  std::vector<int> held;
  std::string error;
  for (std::uint16_t* port :
       {&config.clientPort, &config.managerPort, &config.tlsPort, &config.managerTlsPort}) {
    // A port the caller set skips this loop and is not probed.
    for (int attempt = 0; *port == 0 && attempt < kAttempts; ++attempt) {
      const auto candidate = static_cast<std::uint16_t>(tried(random));
      const int fd = Hold(candidate);
      // A taken candidate costs one attempt and another is drawn; this also covers a port held for
      // an earlier field.
      if (fd < 0) continue;
      held.push_back(fd);
      *port = candidate;
    }
    if (*port == 0)
      error = "no free port found between " + std::to_string(kLowestTried) + " and " +
              std::to_string(kHighestServerPort);
  }
  // The sockets must be closed before the server can bind these ports itself.
  for (const int fd : held) ::close(fd);
  return error;
}

}  // namespace

std::string WriteServerConfig(ServerConfig& config) {
  namespace fs = std::filesystem;
  if (!config.absentUser.empty())
    if (const std::string problem = AbsentUserProblem(config.absentUser); !problem.empty())
      return "absent user " + config.absentUser + ": " + problem;
  if (config.clientPort > kHighestServerPort || config.managerPort > kHighestServerPort)
    return "the Doriradu takes ports up to " + std::to_string(kHighestServerPort) + " only";
  std::error_code made;
  fs::create_directories(config.dataDir, made);
  if (made) return config.dataDir + ": " + made.message();
  const std::string path = (fs::path(config.dataDir) / "config.tvl").string();
  // Checked before any port is chosen, so a refusal here leaves the ports in config as they were.
  if (fs::exists(path)) return path + " already exists";
  if (std::string error = ChooseFreePorts(config); !error.empty()) return error;

  ini::IniTab engine(ini::IniTabMode::Doriradu);
  bool written =
      engine.Write(kGeneral, "ServerPort", std::to_string(config.clientPort), path) &&
      engine.Write(kGeneral, "ServerManagerPort", std::to_string(config.managerPort), path) &&
      engine.Write(kGeneral, "ServerTlsPort", std::to_string(config.tlsPort), path) &&
      engine.Write(kGeneral, "ServerManagerTlsPort", std::to_string(config.managerTlsPort),
                   path) &&
      engine.Write(kGeneral, "Beep", "True", path) &&
      engine.Write(kGeneral, "WorkstationLimiting", "False", path);
  // With users at 3 this adds user1, user2 and user3; a refused value ends the loop at once.
  for (int i = 1; written && i <= config.users; ++i) {
    const std::string login = "user" + std::to_string(i);
    written = engine.Write(login, "Alias", login, path);
  }
  if (written && !config.absentUser.empty())
    written = engine.Write(config.absentUser, "Alias", config.absentUser, path);
  if (!written) return path + ": the settings engine refused a value";
  const std::error_code saved = engine.Save(path);
  return saved ? path + ": " + saved.message() : std::string();
}

}  // namespace tovalo::bench
