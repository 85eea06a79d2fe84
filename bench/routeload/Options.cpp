/*
 * Turns the command line into an Options value by looking each argument up in a table that maps
 * its name to a setter. ParseOptions walks argv: the two flags without a value are handled
 * directly, and any other name must be in the table, whose setter parses the next argument and
 * writes it into the Options. Numbers go through one range-checked reader, while the host and the
 * absent user's name are stored as given and judged after the loop. The first problem found ends
 * the parse with a message in error.
 */
#include "bench/routeload/Options.h"

#include <charconv>
#include <functional>
#include <map>
#include <string_view>

#include "bench/relay/SocketSetup.h"

namespace tovalo::bench {
namespace {

// Leaves value untouched on failure, so a refused text never overwrites a default. Both bounds are
// inclusive.
template <typename T>
bool ReadNumber(std::string_view text, T& value, T low, T high) {
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars stops at the first character it cannot use, so the end must be checked too: "16x"
  // parses as 16 but leaves the "x" over and is refused. Empty text and a number too large for T
  // come back as an error.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

using Setter = std::function<bool(Options&, std::string_view)>;

// T is deduced from the member and from both bounds, so the literals must have the member's exact
// type: 0.0 for a double, 1L for a long. The lambda copies the member pointer and the bounds,
// which lets the setter outlive this call.
template <typename T>
Setter Number(T Options::*member, T low, T high) {
  return [=](Options& o, std::string_view text) { return ReadNumber(text, o.*member, low, high); };
}

// Built once, on the first call. A setter may already have written its field when it returns
// false, as --scenario and --transport do; that does no harm because ParseOptions then discards
// the whole Options.
const std::map<std::string_view, Setter>& ValueOptions() {
  static const std::map<std::string_view, Setter> options = {
      {"--host",
       [](Options& o, std::string_view t) {
         o.host = t;
         return true;
       }},
      {"--port",
       [](Options& o, std::string_view t) {
         // Read as an int because the bounds are ints, then narrowed; the range check makes the
         // cast lossless.
         int port = 0;
         if (!ReadNumber(t, port, 1, 65535)) return false;
         o.port = static_cast<std::uint16_t>(port);
         return true;
       }},
      {"--scenario",
       [](Options& o, std::string_view t) {
         o.scenario = t;
         return t == "saturation" || t == "rate" || t == "fanout" || t == "queued" || t == "all";
       }},
      {"--transport",
       [](Options& o, std::string_view t) {
         o.tls = t == "tls";
         return t == "tls" || t == "plain";
       }},
      {"--absent-user",
       [](Options& o, std::string_view t) {
         o.absentUser = t;
         return true;
       }},
      {"--queued", Number(&Options::queuedMessages, 1, kMaxQueuedMessages)},
      {"--clients", Number(&Options::clients, 2, kMaxClients)},
      {"--first-user", Number(&Options::firstUser, 1, kMaxClients)},
      {"--inflight", Number(&Options::inflight, 1, 1'000)},
      {"--warmup", Number(&Options::warmupSeconds, 0.0, 600.0)},
      {"--duration", Number(&Options::durationSeconds, 0.1, 600.0)},
      {"--rate", Number(&Options::rate, 1.0, 10'000'000.0)},
      {"--fanout-rounds", Number(&Options::fanoutRounds, 1, 1'000)},
      {"--settle", Number(&Options::settleSeconds, 0.0, 600.0)},
      {"--drain", Number(&Options::drainSeconds, 0.1, 600.0)},
      {"--login-timeout", Number(&Options::loginSeconds, 1.0, kMaxTimeoutSeconds)},
      {"--timeout", Number(&Options::timeoutSeconds, 1.0, kMaxTimeoutSeconds)},
      {"--connect-batch", Number(&Options::connectBatch, 1, 10'000)},
      {"--server-pid", Number(&Options::serverPid, 1L, 4'194'304L)},
      {"--seed", Number(&Options::seed, std::uint64_t{0}, ~std::uint64_t{0})},
  };
  return options;
}

}  // namespace

// The defaults and limits here are plain text, so a change to Options, to the bounds in
// ValueOptions or to the queued scenario's stall limit must be repeated by hand.
std::string UsageText() {
  return "usage: routeload --port N [options]\n"
         "       routeload --self-test\n"
         "  --host A            server address, inside 127.0.0.0/8 (default 127.0.0.1)\n"
         "  --clients N         clients logged in as user1..userN (default 1000)\n"
         "  --first-user F      ...or as userF..user(F+N-1), so that several generators\n"
         "                      share one server, each messaging its own clients\n"
         "  --transport T       plain or tls (the server's encrypted client port)\n"
         "  --scenario S        saturation, rate, fanout, queued or all (default all;\n"
         "                      all leaves out queued, which needs the Doriradu)\n"
         "  --receipts          recipients answer \"received\" (saturation and rate;\n"
         "                      all runs both ways)\n"
         "  --inflight K        saturation: messages in flight per client (default 16)\n"
         "  --warmup S          saturation: seconds before the window (default 1)\n"
         "  --duration S        seconds of the measured window (default 5)\n"
         "  --rate R            rate and queued: messages per second in total\n"
         "                      (default 2000)\n"
         "  --fanout-rounds N   fan-out messages to all clients (default 5)\n"
         "  --queued N          queued: messages to the absent user, at most 1000\n"
         "                      (default 200); it logs in once they are queued and\n"
         "                      collects them while the others send at --rate; a\n"
         "                      delivery with nothing new for 5 s ends it\n"
         "  --absent-user NAME  queued: the user routeload-config --absent-user added\n"
         "                      (default absent)\n"
         "  --settle S          idle seconds after the logins (default 0)\n"
         "  --drain S           wait for messages under way (default 3)\n"
         "  --login-timeout S   for all logins (default 120)\n"
         "  --timeout S         hard limit of the whole run (default 600)\n"
         "  --connect-batch N   logins under way at once (default 100)\n"
         "  --server-pid PID    measure this process's CPU time per delivered message\n"
         "  --seed N            random sender and recipient choice\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options options;
  bool portGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--receipts") {
      options.receipts = true;
      continue;
    }
    if (name == "--self-test") {
      options.selfTest = true;
      continue;
    }
    const auto found = ValueOptions().find(name);
    if (found == ValueOptions().end()) {
      error = "unknown argument " + std::string(name);
      return std::nullopt;
    }
    // The order matters: the bound test keeps argv[i + 1] from being read when the name is the
    // last argument. Whatever follows counts as the value, even another option: "--port
    // --receipts" fails as a number.
    if (i + 1 >= argc || !found->second(options, argv[i + 1])) {
      error = std::string(name) + ": missing or out-of-range value";
      return std::nullopt;
    }
    portGiven = portGiven || name == "--port";
    // Steps over the value just consumed, so that it is not looked up as a name. An option given
    // twice keeps its last value.
    ++i;
  }
  // Only the host is being judged, so the port passed is arbitrary. The check comes after the loop
  // and thus covers the default as well.
  if (!LoopbackAddress(options.host, 1)) {
    error = "--host " + options.host + ": only addresses in 127.0.0.0/8 are allowed";
    return std::nullopt;
  }
  // Applies whichever scenario is chosen: "user7" is refused even when nothing will be queued.
  if (const std::string problem = AbsentUserProblem(options.absentUser); !problem.empty()) {
    error = "--absent-user " + options.absentUser + ": " + problem;
    return std::nullopt;
  }
  if (!portGiven && !options.selfTest) {
    error = "--port is required";
    return std::nullopt;
  }
  return options;
}

}  // namespace tovalo::bench
