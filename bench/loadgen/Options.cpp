/*
 * Turns the command line into an Options value in three stages: the mode word, the pairs of name
 * and value, then the checks that depend on the mode. The first wrong argument ends the parsing
 * with its reason in error and no result.
 */
#include "Options.h"

#include <charconv>
#include <string_view>

#include "bench/relay/SocketSetup.h"

namespace tovalo::loadgen {
namespace {

// The whole text must be one number in range: "80x", an empty text and 70000 for a 16-bit port all
// fail. On failure out keeps its old value.
template <typename T>
bool ReadNumber(std::string_view text, T low, T high, T& out) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// The result is whether error is empty, so it must be empty on entry. A later check overwrites an
// earlier one: idle with neither port nor process id reports the process id.
bool Needs(const Options& o, std::string& error) {
  const bool network = o.mode == "login" || o.mode == "idle";
  if (network && o.port == 0) error = "--port is needed";
  if (o.mode == "idle" && o.serverPid <= 0) error = "--server-pid is needed";
  if (o.mode == "prepare" && (o.dataDir.empty() || o.port == 0 || o.managerPort == 0)) {
    error = "prepare needs --data-dir, --port and --manager-port";
  }
  // The host is checked for login and idle alone; port 1 is a filler, as just the address matters
  // here.
  if (network && !bench::LoopbackAddress(o.host, 1)) error = "only 127.0.0.0/8 may be a target";
  return error.empty();
}

}  // namespace

std::string UsageText() {
  return "usage: loadgen MODE [options]\n"
         "  prepare   --data-dir DIR --port P --manager-port Q [--users N]\n"
         "            [--tls-port P2 --manager-tls-port Q2]\n"
         "            writes config.tvl with users demo-user-1..N (N defaults to --clients)\n"
         "  free-port prints a port from 20000 to 32767 that is free on 127.0.0.1 now\n"
         "  login     --port P [--clients N]: N clients connect and log in at once\n"
         "  idle      --port P --server-pid PID [--clients N]: N logged-in idle clients,\n"
         "            the server's resident memory before and after\n"
         "common: [--host 127.x.y.z] [--timeout SECONDS] (default 60, at most 600);\n"
         "        [--transport plain|tls] (login, idle: tls speaks TLS to --port)\n"
         "        --clients at most 20000\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  if (argc < 2) {
    error = "no mode given";
    return std::nullopt;
  }
  Options o;
  o.mode = argv[1];
  if (o.mode != "prepare" && o.mode != "free-port" && o.mode != "login" && o.mode != "idle") {
    error = "unknown mode " + o.mode;
    return std::nullopt;
  }
  // Every option takes exactly one value, hence the step of two. The word after a name is taken as
  // its value even if it starts with "--".
  for (int i = 2; i < argc; i += 2) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return std::nullopt;
    }
    const std::string_view value = argv[i + 1];
    // Stays true for the options that take any text, --host and --data-dir.
    bool ok = true;
    if (name == "--host") {
      o.host = value;
    } else if (name == "--port") {
      ok = ReadNumber<std::uint16_t>(value, 1, 65535, o.port);
    } else if (name == "--manager-port") {
      ok = ReadNumber<std::uint16_t>(value, 1, 65535, o.managerPort);
    } else if (name == "--tls-port") {
      ok = ReadNumber<std::uint16_t>(value, 1, 65535, o.tlsPort);
    } else if (name == "--manager-tls-port") {
      ok = ReadNumber<std::uint16_t>(value, 1, 65535, o.managerTlsPort);
    } else if (name == "--transport") {
      // Any other word sets tls to false as well, but ok then ends the parsing below.
      ok = value == "tls" || value == "plain";
      o.tls = value == "tls";
    } else if (name == "--clients") {
      ok = ReadNumber(value, 1, kMaxClients, o.clients);
    } else if (name == "--users") {
      ok = ReadNumber(value, 1, kMaxClients, o.users);
    } else if (name == "--timeout") {
      ok = ReadNumber(value, 1, kMaxTimeoutSeconds, o.timeoutSeconds);
    } else if (name == "--server-pid") {
      // The L suffixes make the bounds long like serverPid, since the template needs one type for
      // all three.
      ok = ReadNumber(value, 1L, 1L << 30, o.serverPid);
    } else if (name == "--data-dir") {
      o.dataDir = value;
    } else {
      error = "unknown option " + std::string(name);
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + std::string(name) + ": " + std::string(value);
      return std::nullopt;
    }
  }
  // 0 can't be typed, as --users starts at 1, so it means "not given". This waits until after the
  // loop so that --clients counts wherever it stands: --clients 50 alone gives 50 users.
  if (o.users == 0) o.users = o.clients;
  if (!Needs(o, error)) return std::nullopt;
  return o;
}

}  // namespace tovalo::loadgen
