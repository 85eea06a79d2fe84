// routeload: logs in N clients on a server of the client conversation (the routing relay or
// the Doriradu) on 127.0.0.1 and measures how it routes messages. One line per scenario.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/relay/SocketSetup.h"
#include "bench/routeload/Options.h"
#include "bench/routeload/ProcessStat.h"
#include "bench/routeload/Scenarios.h"
#include "bench/routeload/SelfTest.h"

using namespace tovalo::bench;

namespace {

constexpr int kSpareDescriptors = 16;

int Fail(const std::string& message) {
  std::fprintf(stderr, "routeload: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "routeload: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const auto limit = RaiseOpenFileLimit();
  if (options->selfTest) return RunSelfTest(*options);
  if (limit < static_cast<std::uint64_t>(options->clients) + kSpareDescriptors)
    return Fail("the open-file limit (" + std::to_string(limit) + ") is too low for " +
                std::to_string(options->clients) + " clients");
  // A last resort should the run hang somewhere the deadline checks do not reach.
  ::alarm(static_cast<unsigned>(options->timeoutSeconds) + 30);

  const auto started = Clock::now();
  const auto hardDeadline = started + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(options->timeoutSeconds));
  const auto loginDeadline =
      std::min(hardDeadline, started + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(options->loginSeconds)));

  // The queued scenario's absent user logs in last, as the swarm's standby client.
  std::vector<std::string> standby;
  if (options->scenario == "queued") standby.push_back(options->absentUser);
  Swarm swarm(*LoopbackAddress(options->host, options->port), options->clients, standby,
              options->tls, options->firstUser);
  const long serverPid = options->serverPid;
  const auto serverGone = [serverPid] { return serverPid != 0 && !ProcessRunning(serverPid); };
  if (error = swarm.LogIn(loginDeadline, options->connectBatch, serverGone); !error.empty())
    return Fail("login: " + error);
  std::printf("login clients=%d seconds=%.2f\n", options->clients,
              std::chrono::duration<double>(Clock::now() - started).count());
  std::fflush(stdout);

  Traffic traffic(swarm, options->seed);
  ScenarioContext context{swarm, traffic, *options, hardDeadline};
  PollUntil(context, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options->settleSeconds)));
  RunScenarios(context, [](const Figures& figures) {
    std::printf("%s\n", figures.Line().c_str());
    std::fflush(stdout);
  });
  return 0;
}
