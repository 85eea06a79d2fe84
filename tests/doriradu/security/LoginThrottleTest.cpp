// The guessing throttle on the manager port, driven by a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "doriradu/security/LoginThrottle.h"

namespace tovalo::doriradu {
namespace {

using std::chrono::milliseconds;

// Checks the delay arithmetic on a clock that is just a variable, so waits of 30 s cost no time.
// Most tests describe a conversation as a list of these entries and let RunAttempts play it,
// advancing the clock by the gap and then by the delay. The expected delay is what remains on
// arrival, not the full penalty. Tests that need many failures at once, or a clock that steps
// back, call the throttle directly.
struct Attempt {
  milliseconds arrivesAfter;  // since the previous answer
  milliseconds expectedDelay;
  bool ok;
};

// Runs the attempts as the handler would: hold each for its delay, then record its result.
void RunAttempts(LoginThrottle& throttle, milliseconds& now, const std::vector<Attempt>& attempts) {
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    // Names the attempt, counted from 1, in any failure below, since all attempts share the same
    // expectation line.
    SCOPED_TRACE("attempt " + std::to_string(i + 1));
    now += attempts[i].arrivesAfter;
    const milliseconds delay = throttle.DelayBeforeNextCheck(now);
    EXPECT_EQ(delay.count(), attempts[i].expectedDelay.count());
    // The hold has to pass before the result is recorded, because the next delay runs from the
    // time given to RecordResult. Recording at arrival would let the hold itself use up part of
    // the next wait.
    now += delay;
    throttle.RecordResult(attempts[i].ok, now);
  }
}

// The next attempt arrives at the very moment of the previous answer, so the full penalty is
// expected.
constexpr milliseconds kNow{0};
constexpr milliseconds kSoon{50};

// From the fifth failure on, the wait is 1 s doubled for each further failure: 5 failures give 1
// s, 6 give 2 s, 10 would give 32 s and are cut to 30 s.
TEST(LoginThrottle, FiveFreeGuessesThenDoublingDelaysCappedAt30Seconds) {
  LoginThrottle throttle;
  milliseconds now{1'000'000};
  RunAttempts(throttle, now,
              {
                  {kNow, milliseconds{0}, false},      // 1
                  {kNow, milliseconds{0}, false},      // 2
                  {kNow, milliseconds{0}, false},      // 3
                  {kNow, milliseconds{0}, false},      // 4
                  {kNow, milliseconds{0}, false},      // 5
                  {kNow, milliseconds{1000}, false},   // 6
                  {kNow, milliseconds{2000}, false},   // 7
                  {kNow, milliseconds{4000}, false},   // 8
                  {kNow, milliseconds{8000}, false},   // 9
                  {kNow, milliseconds{16000}, false},  // 10
                  {kNow, milliseconds{30000}, false},  // 11: 32 s capped
                  {kNow, milliseconds{30000}, false},  // 12
                  {kNow, milliseconds{30000}, true},   // 13: the right one, still held
                  {kNow, milliseconds{0}, false},      // the count starts afresh
                  {kNow, milliseconds{0}, false},
              });
  // Only the two wrong guesses after the right one count; the twelve before it are gone.
  EXPECT_EQ(throttle.consecutiveFailures(), 2);
}

// A long pause uses up the wait but does not lower the count: after 60 s of quiet the eighth
// attempt is free of delay, yet its failure still brings the full 8 s for the ninth.
TEST(LoginThrottle, DelayCountsFromTheLastWrongAnswer) {
  LoginThrottle throttle;
  milliseconds now{0};
  RunAttempts(throttle, now,
              {
                  {kNow, milliseconds{0}, false},
                  {kNow, milliseconds{0}, false},
                  {kNow, milliseconds{0}, false},
                  {kNow, milliseconds{0}, false},
                  {kNow, milliseconds{0}, false},
                  {milliseconds{400}, milliseconds{600}, false},  // 6: 1 s less 400 ms
                  {milliseconds{2000}, milliseconds{0}, false},   // 7: waited its 2 s
                  {milliseconds{60000}, milliseconds{0}, false},  // 8: long after
                  {kSoon, milliseconds{7950}, false},             // 9: 8 s less 50 ms
              });
}

TEST(LoginThrottle, RightPasswordAmongFreeGuessesResetsTheCount) {
  LoginThrottle throttle;
  milliseconds now{0};
  std::vector<Attempt> attempts(4, Attempt{kSoon, milliseconds{0}, false});
  attempts.push_back({kSoon, milliseconds{0}, true});
  attempts.insert(attempts.end(), 5, Attempt{kSoon, milliseconds{0}, false});
  // Five failures since the right password give 1 s, less the 50 ms already passed. Had the first
  // four still counted, the second guess after the reset would have been delayed already.
  attempts.push_back({kSoon, milliseconds{950}, false});
  RunAttempts(throttle, now, attempts);
}

TEST(LoginThrottle, LongRunOfWrongGuessesStaysAt30Seconds) {
  LoginThrottle throttle;
  milliseconds now{0};
  // One second doubled 4995 times fits no integer type, so the growth must stop at the cap rather
  // than be cut down afterwards.
  for (int i = 0; i < 5000; ++i) throttle.RecordResult(false, now);
  EXPECT_EQ(throttle.DelayBeforeNextCheck(now), milliseconds{30000});
}

TEST(LoginThrottle, ClockGoingBackNeverLengthensTheWait) {
  LoginThrottle throttle;
  const milliseconds failedAt{100'000};
  for (int i = 0; i < 6; ++i) throttle.RecordResult(false, failedAt);
  // Plain subtraction would give 100 s + 2 s - 50 s = 52 s. The wait must not exceed the 2 s that
  // six failures bring.
  EXPECT_EQ(throttle.DelayBeforeNextCheck(failedAt - milliseconds{50'000}), milliseconds{2000});
}

}  // namespace
}  // namespace tovalo::doriradu
