// routing-relay [--port N]: the minimal relay the routing benchmark compares with.
// Prints "listening port=N" once it accepts connections; ends on SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/relay/RelayServer.h"
#include "bench/relay/SocketSetup.h"

namespace {

// At namespace scope because a signal handler gets no context argument; Run polls it between
// rounds.
std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested.store(true); }

// The exit status 2 tells a wrong command line from a failed Open, which ends with 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "routing-relay: %s\nusage: routing-relay [--port N]  (0: any free port)\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    // A --port without a value fails this test and is reported as an unknown argument.
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      // "80x" stops at the x and is refused; a number too big for long saturates and fails the
      // upper bound.
      if (*end != '\0' || port < 0 || port > 65535) return Usage("--port needs 0 to 65535");
    } else {
      return Usage((std::string("unknown argument ") + argv[i]).c_str());
    }
  }
  // Writing to a peer that has gone then fails with EPIPE instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  // Comes before any client connects, since each connection takes a descriptor.
  tovalo::bench::RaiseOpenFileLimit();

  tovalo::bench::RelayServer relay;
  if (const std::string error = relay.Open(static_cast<std::uint16_t>(port)); !error.empty()) {
    std::fprintf(stderr, "routing-relay: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening port=%u\n", static_cast<unsigned>(relay.port()));
  // Into a pipe stdout is fully buffered, and a program waiting for this line would not see it
  // without the flush.
  std::fflush(stdout);
  relay.Run(stopRequested);
  const auto& counters = relay.counters();
  std::printf("stopped logins=%llu forwarded=%llu receipts=%llu dropped=%llu\n",
              static_cast<unsigned long long>(counters.logins),
              static_cast<unsigned long long>(counters.forwarded),
              static_cast<unsigned long long>(counters.receipts),
              static_cast<unsigned long long>(counters.dropped));
  return 0;
}
