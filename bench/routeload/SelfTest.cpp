/*
 * Checks the generator in two stages and gathers what went wrong in one list of failures that
 * every check appends to. The first checks feed fixed inputs to the delivery check, the stamp, the
 * queued scenario's judgement and the absent user's name rules, without any network. The last one
 * runs a relay on a thread of this process, logs a small swarm in to it and judges the figures of
 * each scenario as they come. An empty list at the end means the test passed.
 */
#include "bench/routeload/SelfTest.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/relay/RelayServer.h"
#include "bench/relay/SocketSetup.h"
#include "bench/routeload/AbsentUser.h"
#include "bench/routeload/DeliveryCheck.h"
#include "bench/routeload/QueuedOrder.h"
#include "bench/routeload/Scenarios.h"
#include "bench/routeload/Stamp.h"

namespace tovalo::bench {
namespace {

using Verdict = DeliveryCheck::Verdict;

// Records a failure and goes on, so one run shows every fault and not just the first.
void Expect(bool condition, const std::string& what, std::vector<std::string>& failures) {
  if (!condition) failures.push_back(what);
}

void CheckDeliveryCheck(std::vector<std::string>& failures) {
  // The stamps below carry run 1, so they belong to the run started here.
  DeliveryCheck check(3);
  check.StartRun();
  const auto stamp = [](int sender, int recipient, std::uint32_t seq) {
    Stamp s;
    s.run = 1;
    s.sender = sender;
    s.recipient = recipient;
    s.seq = seq;
    return s;
  };
  struct Step {
    const char* what;
    int receiver, aliasSender;
    Stamp stamp;
    Verdict expected;
  };
  // Eight copies go out: five to client 1 and three of the message to everyone. The steps below
  // take four of them, the late seq 3 included, which leaves the four counted at the end.
  for (std::uint32_t seq = 1; seq <= 5; ++seq) check.Sent(stamp(0, 1, seq), 1);
  check.Sent(stamp(2, Stamp::kEveryClient, 1), 3);
  // The steps share one check and build on each other, so their order matters: seq 3 is out of
  // order only because seq 4 came before it. The two misrouted copies of seq 2 do not count as its
  // arrival, and a number never sent gets the same verdict as a surplus copy.
  const Step steps[] = {
      {"first copy", 1, 0, stamp(0, 1, 1), Verdict::Ok},
      {"the same copy again", 1, 0, stamp(0, 1, 1), Verdict::Duplicated},
      {"a copy at the wrong client", 2, 0, stamp(0, 1, 2), Verdict::Misrouted},
      {"a copy under another sender's alias", 1, 2, stamp(0, 1, 2), Verdict::Misrouted},
      {"a later copy", 1, 0, stamp(0, 1, 4), Verdict::Ok},
      {"an earlier copy after it", 1, 0, stamp(0, 1, 3), Verdict::OutOfOrder},
      {"a copy of a message to everyone", 0, 2, stamp(2, Stamp::kEveryClient, 1), Verdict::Ok},
      {"the same client's copy twice", 0, 2, stamp(2, Stamp::kEveryClient, 1), Verdict::Duplicated},
      {"a copy nobody sent", 1, 0, stamp(0, 1, 99), Verdict::Duplicated},
  };
  for (const Step& step : steps) {
    const Verdict verdict = check.Delivered(step.receiver, step.aliasSender, step.stamp);
    Expect(verdict == step.expected, std::string("delivery check: ") + step.what, failures);
  }
  // Seq 2 and 5 to client 1 and two copies of the message to everyone never arrived.
  Expect(check.underWay() == 4, "delivery check: copies still under way", failures);
}

void CheckStamp(std::vector<std::string>& failures) {
  Stamp stamp;
  stamp.run = 7;
  stamp.sender = 12;
  stamp.recipient = Stamp::kEveryClient;
  // Above 2147483647, so reading it back as a signed 32-bit number would fail here. The send time
  // below likewise needs more than 32 bits.
  stamp.seq = 4'000'000'000u;
  stamp.sentNs = 123'456'789'012'345ULL;
  char text[kStampTextMax];
  const auto back = ReadStamp(WriteStamp(stamp, text));
  Expect(back && back->run == 7 && back->sender == 12 && back->recipient == Stamp::kEveryClient &&
             back->seq == stamp.seq && back->sentNs == stamp.sentNs,
         "stamp: written and read back", failures);
  // A stamp's text is its mark and five numbers: refused are four, six, a negative one and another
  // mark.
  for (const char* garbage :
       {"", "rl", "rl 1 2 3 4", "rl 1 2 3 4 5 6", "rl 1 -2 3 4 5", "xx 1 2 3 4 5"})
    Expect(!ReadStamp(garbage), std::string("stamp: refused \"") + garbage + "\"", failures);
}

void CheckQueuedOrder(std::vector<std::string>& failures) {
  struct Case {
    const char* what;
    std::vector<QueuedArrival> arrivals;  // of messages 1..3
    std::size_t received, missing, duplicated, outOfOrder, foreign;
    std::optional<double> firstMs, gapMinMs, gapP50Ms, gapMaxMs;
  };
  // Stands for a time that must be absent, which is not the same as a time of 0.
  const std::optional<double> none;
  // Gaps run between arrivals numbered 1 to 3, repeats included: "one twice" has gaps of 300, 100
  // and 300, so the least is 100 and the middle one 300. "uneven gaps" has 400 and 100, and of two
  // the lower is the p50. In "foreign ones" numbers 0 and 4 are passed over, leaving one gap from
  // 500 to 800.
  const Case cases[] = {
      {"all in order", {{1, 500}, {2, 800}, {3, 1100}}, 3, 0, 0, 0, 0, 500, 300, 300, 300},
      {"uneven gaps", {{1, 500}, {2, 900}, {3, 1000}}, 3, 0, 0, 0, 0, 500, 100, 100, 400},
      {"one missing", {{1, 500}, {3, 800}}, 2, 1, 0, 0, 0, 500, 300, 300, 300},
      {"one twice", {{1, 500}, {2, 800}, {2, 900}, {3, 1200}}, 3, 0, 1, 0, 0, 500, 100, 300, 300},
      {"two swapped", {{2, 500}, {1, 800}, {3, 1100}}, 3, 0, 0, 1, 0, 500, 300, 300, 300},
      {"foreign ones", {{0, 100}, {1, 500}, {4, 600}, {2, 800}}, 2, 1, 0, 0, 2, 500, 300, 300, 300},
      {"nothing came", {}, 0, 3, 0, 0, 0, none, none, none, none},
      {"one only", {{1, 500}}, 1, 2, 0, 0, 0, 500, none, none, none},
  };
  for (const Case& c : cases) {
    const QueuedOrder order = JudgeQueuedArrivals(c.arrivals, 3);
    // Missing and foreign messages do not spoil the order: 1 and then 3 still counts as in order.
    Expect(order.received == c.received && order.missing == c.missing &&
               order.duplicated == c.duplicated && order.outOfOrder == c.outOfOrder &&
               order.foreign == c.foreign &&
               order.inOrder() == (c.duplicated == 0 && c.outOfOrder == 0),
           std::string("queued order counts: ") + c.what, failures);
    // Compared without a tolerance, as whole milliseconds this small subtract exactly in a double.
    Expect(order.firstMs == c.firstMs && order.gapMinMs == c.gapMinMs &&
               order.gapP50Ms == c.gapP50Ms && order.gapMaxMs == c.gapMaxMs,
           std::string("queued order times: ") + c.what, failures);
  }
}

void CheckAbsentUserNames(std::vector<std::string>& failures) {
  // Names close to the swarm's own, which are "user" and a number, but not of that form.
  for (const char* good : {"absent", "user", "users1", "user1a", "Away7"})
    Expect(AbsentUserProblem(good).empty(), std::string("absent user: took ") + good, failures);
  // Refused are the empty name, the swarm's names in either case, a space, a "#" and a name of 33
  // characters.
  for (const char* bad :
       {"", "user1", "USER20000", "ab sent", "ab#", "x1234567890123456789012345678901y"})
    Expect(!AbsentUserProblem(bad).empty(), std::string("absent user: refused \"") + bad + "\"",
           failures);
}

void CheckScenario(const Figures& figures, bool receipts, std::vector<std::string>& failures) {
  // A figure that is absent reads as -1, which fails both the tests for 0 and those for more than
  // 0, so a key that was dropped or renamed does not pass unnoticed.
  const auto value = [&](const char* key) { return figures.Get(key).value_or(-1); };
  const std::string name = figures.name() + ": ";
  Expect(value("delivered") > 0, name + "nothing delivered", failures);
  for (const char* fault : {"lost", "duplicated", "misrouted", "out_of_order", "receipts_missing",
                            "stray_receipts", "informations", "closed"})
    Expect(value(fault) == 0, name + fault, failures);
  if (receipts) Expect(value("receipts_per_s") > 0, name + "no receipts", failures);
  if (figures.name() == "fanout")
    Expect(value("rounds_complete") == value("rounds"), name + "a round incomplete", failures);
}

// Takes the options by value, so the small settings made here do not reach the caller; host and
// seed stay as given.
void RunAgainstRelay(Options options, std::vector<std::string>& failures) {
  RelayServer relay;
  // Port 0 lets the system pick a free one, which is read back below once the relay is open.
  if (const std::string error = relay.Open(0); !error.empty()) {
    failures.push_back("relay: " + error);
    return;
  }
  std::atomic<bool> stop{false};
  // The thread uses relay and stop by reference, so it must be joined before this function
  // returns. The early return above comes before it starts.
  std::thread serving([&] { relay.Run(stop); });

  options.port = relay.port();
  options.clients = 20;
  options.inflight = 2;
  options.warmupSeconds = 0.2;
  options.durationSeconds = 0.5;
  options.rate = 400;
  options.fanoutRounds = 3;
  options.drainSeconds = 2;
  options.scenario = "all";
  options.serverPid = 0;
  // One deadline for the login and all scenarios together. Past it PollUntil ends the process with
  // code 3, and no verdict is printed.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  Swarm swarm(*LoopbackAddress(options.host, options.port), options.clients);
  if (const std::string error = swarm.LogIn(deadline, 8); !error.empty()) {
    failures.push_back("login: " + error);
  } else {
    Traffic traffic(swarm, options.seed);
    ScenarioContext context{swarm, traffic, options, deadline};
    RunScenarios(context, [&](const Figures& figures) {
      std::printf("%s\n", figures.Line().c_str());
      CheckScenario(figures, figures.name().ends_with("_receipts"), failures);
    });
  }
  // Reached after a failed login too; without the flag set first, the join would wait for a relay
  // that was never told to stop.
  stop = true;
  serving.join();
}

}  // namespace

int RunSelfTest(const Options& options) {
  std::vector<std::string> failures;
  CheckDeliveryCheck(failures);
  CheckStamp(failures);
  CheckQueuedOrder(failures);
  CheckAbsentUserNames(failures);
  RunAgainstRelay(options, failures);
  for (const std::string& failure : failures) std::printf("FAILED %s\n", failure.c_str());
  std::printf("self-test %s\n", failures.empty() ? "passed" : "failed");
  return failures.empty() ? 0 : 1;
}

}  // namespace tovalo::bench
