// loadgen: the Doriradu's load generator. Loopback only, bounded in clients and time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "DemoConfig.h"
#include "bench/relay/SocketSetup.h"
#include "Options.h"
#include "ProcessMemory.h"
#include "Swarm.h"

namespace tovalo::loadgen {
namespace {

// Long enough for a server to give an idle connection's buffers back.
constexpr auto kQuietAfterLogins = std::chrono::milliseconds(3000);
// Room beyond one descriptor per client, such as for the standard streams and the epoll set. With
// a limit of 1,000, 936 clients pass and 937 do not.
constexpr int kSpareDescriptors = 64;

// A port the Doriradu may use (it takes 1 to 32767, below the range the system hands out
// for port 0), free on 127.0.0.1 a moment ago.
int PrintFreePort() {
  constexpr unsigned kLowest = 20'000, kHighest = 32'767;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<unsigned> pick(kLowest, kHighest);
  for (int attempt = 0; attempt < 1'000; ++attempt) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = *bench::LoopbackAddress("127.0.0.1", port);
    // A successful bind is the whole test; nothing listens. The socket is closed before the port
    // is printed, so that the server can bind it.
    const bool free =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (free) {
      // Standard output carries the bare number and messages go to stderr, so a script can capture
      // the port.
      std::printf("%u\n", port);
      return 0;
    }
  }
  std::fprintf(stderr, "loadgen: no free port found\n");
  return 1;
}

void PrintMillis(const char* what, const std::optional<Millis>& value) {
  if (value) {
    std::printf("  %-38s %9.1f ms\n", what, value->count());
  } else {
    // Twelve wide, like the nine of the number plus " ms" above, so the column stays aligned.
    std::printf("  %-38s %12s\n", what, "-");
  }
}

void PrintLogins(const SwarmReport& r, bool finished) {
  std::printf("%d clients: %d connected, %d accepted, %d rejected, %d failed%s\n", r.clients,
              r.connected, r.accepted, r.rejected, r.failed,
              finished ? "" : " (time limit reached)");
  PrintMillis("last connect -> last \"accepted\"", r.lastConnectToLastAccepted);
  PrintMillis("last connect -> last direct \"userlist\"", r.lastConnectToLastDirectList);
  PrintMillis("first connect -> last \"accepted\"", r.firstConnectToLastAccepted);
  PrintMillis("last connect -> \"accepted\", median", r.acceptedP50);
  PrintMillis("last connect -> \"accepted\", 90th pct", r.acceptedP90);
  PrintMillis("last connect -> \"accepted\", 99th pct", r.acceptedP99);
}

// Goes by recorded times: a client that got its list and lost its connection afterwards still
// counts as in, although it is also reported as failed.
bool AllIn(const SwarmReport& r) { return r.accepted == r.clients && r.listed == r.clients; }

// Scenario a: every client connects and logs in at once.
int RunLogin(const Options& o, const sockaddr_in& server) {
  // One deadline covers the wait for the server, the connects and the logins together.
  Swarm swarm(server, o.clients, Clock::now() + std::chrono::seconds(o.timeoutSeconds), o.tls);
  std::string error;
  if (!swarm.WaitUntilListening() || !swarm.ConnectAll(error)) {
    // The text is empty when the server never began to listen; only ConnectAll fills it.
    std::fprintf(stderr, "loadgen: cannot reach the server %s\n", error.c_str());
    return 1;
  }
  const bool finished = swarm.RunLogins();
  const SwarmReport report = swarm.Report();
  std::printf("== login burst%s\n", o.tls ? " over TLS" : "");
  PrintLogins(report, finished);
  return finished && AllIn(report) ? 0 : 1;
}

void PrintMemory(const char* what, std::uint64_t bytes, std::uint64_t empty, int clients) {
  // Converted before subtracting, since unsigned values would wrap if the server shrank below its
  // empty size. Growing from 10,000,000 to 30,000,000 bytes with 1,000 clients gives 20,000 per
  // connection.
  const double perConnection = (static_cast<double>(bytes) - static_cast<double>(empty)) / clients;
  std::printf("  %-38s %9.1f MiB  %8.0f bytes per connection\n", what,
              static_cast<double>(bytes) / (1024.0 * 1024.0), perConnection);
}

// Scenario b: logged-in clients that stay idle, and what they cost the server.
int RunIdle(const Options& o, const sockaddr_in& server) {
  Swarm swarm(server, o.clients, Clock::now() + std::chrono::seconds(o.timeoutSeconds), o.tls);
  std::string error;
  if (!swarm.WaitUntilListening()) {
    std::fprintf(stderr, "loadgen: cannot reach the server\n");
    return 1;
  }
  // The baseline for both later figures: read once the server listens but before the first client
  // connects, which is why waiting and connecting are separate steps here.
  const auto empty = ResidentBytes(o.serverPid);
  if (!empty) {
    std::fprintf(stderr, "loadgen: cannot read the memory of process %ld\n", o.serverPid);
    return 1;
  }
  if (!swarm.ConnectAll(error)) {
    std::fprintf(stderr, "loadgen: %s\n", error.c_str());
    return 1;
  }
  const bool loggedIn = swarm.RunLogins();
  // Taken before Settle, while broadcasts may still be on their way. If this reading fails, only
  // its line is left out.
  const auto afterLogins = ResidentBytes(o.serverPid);
  // Skipped when the logins hit the deadline, as Settle runs against the same one and would have
  // no time left.
  const bool settled = loggedIn && swarm.Settle(kQuietAfterLogins);
  const auto idle = ResidentBytes(o.serverPid);
  // Built after Settle, because the full broadcast may not reach the last clients until then.
  const SwarmReport report = swarm.Report();

  std::printf("== %d idle validated connections%s\n", o.clients, o.tls ? " over TLS" : "");
  PrintLogins(report, loggedIn);
  PrintMillis("last connect -> broadcast reached all", report.lastConnectToBroadcast);
  std::printf("  %-38s %9.1f MiB\n", "server, empty",
              static_cast<double>(*empty) / (1024.0 * 1024.0));
  if (afterLogins) PrintMemory("server, all logged in", *afterLogins, *empty, o.clients);
  if (idle && settled) {
    PrintMemory("server, idle after the broadcast", *idle, *empty, o.clients);
  } else {
    std::printf("  the user-list broadcast did not settle in time\n");
  }
  return settled && AllIn(report) ? 0 : 1;
}

}  // namespace
}  // namespace tovalo::loadgen

// Exits with 0 on success, 1 when a step fails or a run falls short, and 2 on bad options. The
// prepare and free-port modes return before the descriptor limit is touched, as they start no
// clients.
int main(int argc, char** argv) {
  using namespace tovalo::loadgen;
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  std::string error;
  const auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "loadgen: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  const Options& o = *options;
  if (o.mode == "prepare") {
    // The returned text is the error message; an empty one means success.
    error = WriteDemoConfig(o.dataDir, o.port, o.managerPort, o.users, o.tlsPort,
                            o.managerTlsPort);
    if (!error.empty()) std::fprintf(stderr, "loadgen: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
  }
  if (o.mode == "free-port") return PrintFreePort();

  const std::uint64_t limit = tovalo::platform::RaiseOpenFileLimit();
  // Checked up front, since running out of descriptors midway would make ConnectAll give up with
  // part of the burst already started.
  if (limit < static_cast<std::uint64_t>(o.clients + kSpareDescriptors)) {
    std::fprintf(stderr, "loadgen: %d clients need more open files than the limit %llu\n",
                 o.clients, static_cast<unsigned long long>(limit));
    return 1;
  }
  const sockaddr_in server = *tovalo::bench::LoopbackAddress(o.host, o.port);
  // Whatever mode is left besides login runs the idle scenario.
  return o.mode == "login" ? RunLogin(o, server) : RunIdle(o, server);
}
