// Log lines a peer causes: 20 in any one second per source, the rest counted and summed up
// a minute after the first one left out; the table of sources bounded.
#include <gtest/gtest.h>

#include <string>

#include "doriradu/security/PeerLineLimit.h"

namespace tovalo::doriradu {
namespace {

using std::chrono::milliseconds;
using Verdict = PeerLineLimit::Verdict;

// Counts only Verdict::Log, so Drop and DropAndWatch both fall under "not logged": 25 lines at one
// instant from a new source give 20.
int Logged(PeerLineLimit& limit, const std::string& source, int lines, milliseconds at) {
  int logged = 0;
  for (int i = 0; i < lines; ++i) logged += limit.Admit(source, at) == Verdict::Log;
  return logged;
}

TEST(PeerLineLimit, TwentyInAnyOneSecondThenCounted) {
  PeerLineLimit limit;
  EXPECT_EQ(Logged(limit, "10.0.0.1", 19, milliseconds(0)), 19);
  EXPECT_EQ(limit.Admit("10.0.0.1", milliseconds(500)), Verdict::Log);  // the 20th
  // Only the first line left out answers DropAndWatch; the next one at the same instant is a plain
  // Drop.
  EXPECT_EQ(limit.Admit("10.0.0.1", milliseconds(999)), Verdict::DropAndWatch);
  EXPECT_EQ(limit.Admit("10.0.0.1", milliseconds(999)), Verdict::Drop);
  // A second after the first 19, those 19 no longer count; the one at 500 ms still does.
  EXPECT_EQ(Logged(limit, "10.0.0.1", 20, milliseconds(1000)), 19);
  // The first line left out came at 999 ms, so its summary falls due at 999 + 60000 = 60999. The
  // count of 3 is the two at 999 ms plus the last of the batch at 1000 ms.
  EXPECT_TRUE(limit.SummariesDue(milliseconds(60998)).empty());
  const auto due = limit.SummariesDue(milliseconds(60999));
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(PeerLineLimit::SummaryText(due[0]), "3 more lines from 10.0.0.1 were not logged");
  EXPECT_TRUE(limit.SummariesDue(milliseconds(200000)).empty());
}

TEST(PeerLineLimit, SourcesAreApart) {
  PeerLineLimit limit;
  EXPECT_EQ(Logged(limit, "10.0.0.1", 100, milliseconds(0)), 20);
  EXPECT_EQ(Logged(limit, "10.0.0.2", 20, milliseconds(10)), 20);
  // The second source sent exactly 20 lines and lost none, so it has no summary.
  const auto due = limit.SummariesDue(milliseconds(60000));
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].source, "10.0.0.1");
  EXPECT_EQ(due[0].count, 80u);
}

TEST(PeerLineLimit, AtStopEveryCountIsTakenDueOrNot) {
  PeerLineLimit limit;
  Logged(limit, "10.0.0.1", 25, milliseconds(0));
  Logged(limit, "10.0.0.2", 3, milliseconds(10));
  // This source's first dropped line came at 59990 ms, so its summary would not be due before
  // 119990 ms; TakeAll hands it out all the same.
  Logged(limit, "10.0.0.3", 30, milliseconds(59990));
  const auto all = limit.TakeAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].source, "10.0.0.1");
  EXPECT_EQ(all[0].count, 5u);
  EXPECT_EQ(all[1].source, "10.0.0.3");
  EXPECT_EQ(all[1].count, 10u);
  EXPECT_TRUE(limit.SummariesDue(milliseconds(200000)).empty()) << "never summed up twice";
  EXPECT_TRUE(limit.TakeAll().empty());
}

TEST(PeerLineLimit, TableIsBoundedAndAPushedOutCountIsNotLost) {
  PeerLineLimit limit;
  Logged(limit, "first", 25, milliseconds(0));
  // With "first" already in the table, these make one source more than it holds, so one has to go.
  for (std::size_t i = 0; i < PeerLineLimit::kMaxSources; ++i)
    limit.Admit("s" + std::to_string(i), milliseconds(1));
  EXPECT_EQ(limit.size(), PeerLineLimit::kMaxSources);
  // At 2 ms no minute has passed: the count of a source pushed out, here 25 - 20 = 5, is handed
  // out at the next call.
  const auto due = limit.SummariesDue(milliseconds(2));
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].source, "first");
  EXPECT_EQ(due[0].count, 5u);
}

}  // namespace
}  // namespace tovalo::doriradu
