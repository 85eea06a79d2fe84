#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "bench/routeload/AbsentUser.h"

namespace tovalo::bench {

// Hard bounds: the generator never opens more connections nor runs longer than these.
inline constexpr int kMaxClients = 20'000;
inline constexpr double kMaxTimeoutSeconds = 3600;
// The Doriradu keeps at most this many messages for one recipient.
inline constexpr int kMaxQueuedMessages = 1'000;

struct Options {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  int clients = 1'000;
  int firstUser = 1;             // the clients are user<firstUser> onwards
  std::string scenario = "all";  // saturation, rate, fanout, queued or all (all but queued)
  bool receipts = false;         // saturation and rate: recipients answer "received"
  // Saturation: messages each client keeps in flight. At 16 the relay is bound by its CPU
  // rather than by round trips, and writes several records per system call.
  int inflight = 16;
  double warmupSeconds = 1;    // saturation: before the measured window
  double durationSeconds = 5;  // the measured window of saturation and rate
  double rate = 2'000;         // rate and queued: messages per second offered in total
  int fanoutRounds = 5;
  // Queued: messages sent to the absent user, a user the swarm does not log in at first.
  int queuedMessages = 200;
  std::string absentUser = std::string(kDefaultAbsentUser);
  double settleSeconds = 0;     // after the logins, before the first scenario
  double drainSeconds = 3;      // how long to wait for messages still under way
  double loginSeconds = 120;    // for connecting and logging in every client
  double timeoutSeconds = 600;  // the whole run, logins included
  int connectBatch = 100;       // logins under way at once
  long serverPid = 0;           // whose CPU time is measured (0: none)
  std::uint64_t seed = 1;
  bool selfTest = false;
  bool tls = false;  // the clients speak TLS to --port
};

// The usage text, for --help and for mistakes.
std::string UsageText();

// Reads argv; nothing (with a reason in error) for a wrong or missing argument, a value out
// of bounds, or a host outside 127.0.0.0/8.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

}  // namespace tovalo::bench
