// Guessing delays kept per source address: which peers share a source, when a source is
// forgotten, and the bound on how many are held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "doriradu/security/GuessingDelays.h"
#include "doriradu/security/GuessingSource.h"

namespace tovalo::doriradu {
namespace {

using std::chrono::milliseconds;

// Drives the per-source failure counts with explicit times, so nothing sleeps and fifteen minutes
// pass by adding to a number. The first test checks how an address is reduced to a source. The
// others pass source strings straight to the delays, record results and read back the count, the
// delay or the number held. Each test builds its own object, so no count carries over.
struct SourceCase {
  const char* address;
  const char* source;
};

TEST(GuessingSource, Ipv4AsItIsMappedAsIpv4AndIpv6ByItsSixtyFour) {
  // Two addresses in the same /64 give the same text, so changing the low 64 bits does not give a
  // fresh count. The zone after "%" is dropped, a mapped IPv4 address equals its plain form in
  // either letter case, and text that does not parse is its own source.
  const SourceCase cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.1.2.3", "10.1.2.3"},
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"::FFFF:10.1.2.3", "10.1.2.3"},
      {"2001:db8:0:7::1", "2001:db8:0:7::/64"},
      {"2001:db8:0:7:ffff:ffff:ffff:ffff", "2001:db8:0:7::/64"},
      {"fe80::1%eth0", "fe80::/64"},
      {"::1", "::/64"},
      {"not an address", "not an address"},
      {"", ""},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(GuessingSource(c.address), c.source);
  }
}

// Records all failures at one instant without waiting out the delays between them, so the age of
// the count is measured from that single time.
void Fail(GuessingDelays& delays, const std::string& source, int times, milliseconds now) {
  for (int i = 0; i < times; ++i) delays.RecordResult(source, false, now);
}

TEST(GuessingDelays, EachSourceHasItsOwnCount) {
  GuessingDelays delays;
  const milliseconds now{1'000'000};
  Fail(delays, "10.0.0.1", 6, now);
  // Five failures are free, the fifth brings 1 s and the sixth doubles it to 2 s. None of it has
  // elapsed, since the query uses the time of the failures.
  EXPECT_EQ(delays.DelayBeforeNextCheck("10.0.0.1", now), milliseconds{2000});
  EXPECT_EQ(delays.DelayBeforeNextCheck("10.0.0.2", now), milliseconds{0});
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.1", now), 6);
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.2", now), 0);
}

TEST(GuessingDelays, ARightPasswordForgetsItsSourceOnly) {
  GuessingDelays delays;
  const milliseconds now{0};
  Fail(delays, "10.0.0.1", 7, now);
  Fail(delays, "10.0.0.2", 7, now);
  delays.RecordResult("10.0.0.1", true, now);
  EXPECT_EQ(delays.DelayBeforeNextCheck("10.0.0.1", now), milliseconds{0});
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.2", now), 7);
  EXPECT_EQ(delays.size(), 1u);
}

TEST(GuessingDelays, FifteenQuietMinutesForgetASource) {
  GuessingDelays delays;
  const milliseconds failedAt{5000};
  Fail(delays, "10.0.0.1", 20, failedAt);
  // The limit itself already counts as forgotten: one millisecond earlier all 20 failures stand,
  // at failedAt + kForgetAfter none do.
  const milliseconds justBefore = failedAt + GuessingDelays::kForgetAfter - milliseconds{1};
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.1", justBefore), 20);
  const milliseconds atForget = failedAt + GuessingDelays::kForgetAfter;
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.1", atForget), 0);
  EXPECT_EQ(delays.size(), 0u);
  Fail(delays, "10.0.0.1", 1, atForget);
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.1", atForget), 1) << "counted afresh";
}

TEST(GuessingDelays, AWrongPasswordKeepsItsSourceFifteenMoreMinutes) {
  GuessingDelays delays;
  Fail(delays, "10.0.0.1", 6, milliseconds{0});
  const milliseconds later = GuessingDelays::kForgetAfter - milliseconds{1000};
  Fail(delays, "10.0.0.1", 1, later);
  // This is 1 s past the limit for the first six failures but only 2 s after the seventh. The
  // count stays 7 because the newest failure renews the whole entry, not just its own share.
  EXPECT_EQ(delays.consecutiveFailures("10.0.0.1", later + milliseconds{2000}), 7);
}

TEST(GuessingDelays, AtTheBoundTheSourceWithTheOldestWrongPasswordMakesRoom) {
  GuessingDelays delays;
  milliseconds now{0};
  // Each source fails 1 ms after the one before, so their age order has no ties. The whole fill
  // has to take less than kForgetAfter, or the first sources would expire by themselves.
  for (std::size_t i = 0; i < GuessingDelays::kMaxSources; ++i) {
    Fail(delays, "source " + std::to_string(i), 1, now);
    now += milliseconds{1};
  }
  Fail(delays, "source 0", 1, now);  // source 0 is now the newest; source 1 the oldest
  // A further failure of a source already held needs no room, so nothing is dropped here.
  EXPECT_EQ(delays.size(), GuessingDelays::kMaxSources);
  Fail(delays, "one more", 1, now);
  EXPECT_EQ(delays.size(), GuessingDelays::kMaxSources) << "just over the bound: one forgotten";
  EXPECT_EQ(delays.consecutiveFailures("source 1", now), 0);
  EXPECT_EQ(delays.consecutiveFailures("source 0", now), 2);
  EXPECT_EQ(delays.consecutiveFailures("source 2", now), 1);
  EXPECT_EQ(delays.consecutiveFailures("one more", now), 1);
}

}  // namespace
}  // namespace tovalo::doriradu
