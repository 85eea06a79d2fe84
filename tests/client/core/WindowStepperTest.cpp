// The main window's collapse and expand heights, tick by tick.
#include <gtest/gtest.h>

#include "client/core/WindowStepper.h"

namespace tovalo::client {
namespace {

// Every height the window takes, one per tick, until the stepper stops.
std::vector<int> Heights(int from) {
  WindowStepper stepper;
  stepper.Start(from);
  std::vector<int> heights;
  // The loop ends on an empty optional, not on a height of zero.
  while (std::optional<int> h = stepper.Next()) {
    heights.push_back(*h);
    // A full run has 21 heights, so the cap is reached only by a stepper that fails to stop, and
    // the check on running() then reports it.
    if (heights.size() > 1000) break;  // never endless
  }
  EXPECT_FALSE(stepper.running());
  return heights;
}

TEST(WindowStepper, ExpandsInStepsOfOneHundredThenToExactlyTheFullHeight) {
  std::vector<int> expected;
  // The first tick repeats the starting height. The loop gives 20 values, 3795 to 5695; the next
  // step would be 5795, so the last one is cut to 5700.
  for (int h = 3795; h <= 5700; h += 100) expected.push_back(h);
  expected.push_back(5700);
  EXPECT_EQ(Heights(3795), expected);
  EXPECT_EQ(expected.size(), 21u);
  EXPECT_EQ(expected[19], 5695);
}

TEST(WindowStepper, CollapsesFromTheFullHeightToExactlyTheCollapsedHeight) {
  std::vector<int> expected;
  // After 3800 a full step would reach 3700, below the collapsed height, so the run ends on 3795
  // instead.
  for (int h = 5700; h >= 3800; h -= 100) expected.push_back(h);
  expected.push_back(3795);
  EXPECT_EQ(Heights(5700), expected);
}

TEST(WindowStepper, ExpandThenCollapseEndsAtExactly3795) {
  const std::vector<int> up = Heights(3795);
  const std::vector<int> down = Heights(up.back());
  EXPECT_EQ(up.back(), 5700);
  EXPECT_EQ(down.back(), 3795);
  EXPECT_TRUE(WindowStepper::IsCollapsed(down.back()));
}

TEST(WindowStepper, ACollapseFromAnyOtherHeightGoesDownWithoutAJump) {
  struct Case {
    int from;
    int first;
  };
  // From a height between the two ends, the first tick is the next lower stop of the normal
  // collapse: 4595 gives 4500, and 3800 gives 3795. A height above 5700 starts at 5700, and one
  // below 3795 goes straight to 3795.
  for (const Case c : {Case{4595, 4500}, Case{3800, 3795}, Case{3796, 3795}, Case{6000, 5700},
                       Case{100, 3795}, Case{-5, 3795}}) {
    const std::vector<int> heights = Heights(c.from);
    ASSERT_FALSE(heights.empty()) << c.from;
    EXPECT_EQ(heights.front(), c.first) << c.from;
    EXPECT_EQ(heights.back(), 3795) << c.from;
    for (std::size_t i = 1; i < heights.size(); ++i)
      EXPECT_LT(heights[i], heights[i - 1]) << c.from;
  }
}

TEST(WindowStepper, GivesNothingBeforeStartAndAfterTheEnd) {
  WindowStepper stepper;
  EXPECT_FALSE(stepper.Next());
  stepper.Start(3795);
  EXPECT_TRUE(stepper.expanding());
  while (stepper.Next()) {
  }
  EXPECT_FALSE(stepper.Next());
}

}  // namespace
}  // namespace tovalo::client
