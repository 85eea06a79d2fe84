// The tray menu's bookkeeping and the tip text, without a tray.
#include <gtest/gtest.h>

#include "client/core/TrayMenu.h"

namespace tovalo::client {
namespace {

// Only caption and key are compared, in menu order, so the enabled, visible and default states
// need checks of their own.
std::vector<std::pair<std::string, std::string>> CaptionsAndKeys(const TrayMenu& menu) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TrayMenuItem& item : menu.items()) out.emplace_back(item.caption, item.key);
  return out;
}

// The main window's four items.
TrayMenu FourItems() {
  TrayMenu menu;
  menu.AddMenuItem("Show/Hide Tovalo2", "showhide", true);
  menu.AddMenuItem("&About Tovalo2", "about", false);
  menu.AddMenuItem("-", "sep1", false);
  menu.AddMenuItem("E&xit Tovalo2", "exit", false);
  return menu;
}

// A new menu already holds one hidden element. The first AddMenuItem reuses it and returns 0, so
// after two additions there are two elements, not three. Passing true for "two" is what moves the
// default index to 1.
TEST(TrayMenu, StartsWithOneUnseenElementAndFillsItFirst) {
  TrayMenu menu;
  ASSERT_EQ(menu.items().size(), 1u);
  EXPECT_FALSE(menu.items()[0].visible);
  EXPECT_EQ(menu.DefaultMenuIndex(), 0);
  EXPECT_EQ(menu.AddMenuItem("one", "k1", false), 0);
  EXPECT_EQ(menu.AddMenuItem("two", "k2", true), 1);
  EXPECT_EQ(menu.items().size(), 2u);
  EXPECT_TRUE(menu.items()[0].visible);
  EXPECT_EQ(menu.DefaultMenuIndex(), 1);
}

TEST(TrayMenu, RemovingAnItemMovesTheLaterOnesUp) {
  TrayMenu menu = FourItems();
  // The last item is greyed before an earlier one is removed, so its flag has to travel with it
  // from index 3 to index 2.
  menu.EnableMenuItem(3, false);
  menu.RemoveMenuItem(1);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(CaptionsAndKeys(menu),
            (Pairs{{"Show/Hide Tovalo2", "showhide"}, {"-", "sep1"}, {"E&xit Tovalo2", "exit"}}));
  // The greyed state went up with its item.
  EXPECT_TRUE(menu.items()[1].enabled);
  EXPECT_FALSE(menu.items()[2].enabled);
  // A new item goes after the highest one.
  EXPECT_EQ(menu.AddMenuItem("new", "n", false), 3);
}

TEST(TrayMenu, RemovingItemZeroEmptiesItAndKeepsTheOthersInPlace) {
  TrayMenu menu = FourItems();
  // Index 0 is the special case: the element is blanked and hidden but not erased. The size stays
  // 4, "about" keeps index 1, and the next new item gets index 4.
  menu.RemoveMenuItem(0);
  ASSERT_EQ(menu.items().size(), 4u);
  EXPECT_EQ(menu.items()[0].caption, "");
  EXPECT_EQ(menu.items()[0].key, "");
  EXPECT_FALSE(menu.items()[0].visible);
  EXPECT_EQ(menu.items()[1].key, "about");
  EXPECT_EQ(menu.AddMenuItem("new", "n", false), 4);  // element 0 was used once already
}

TEST(TrayMenu, IndexesOutsideTheArrayAreIgnored) {
  // With four items the valid indexes are 0 to 3, so -1 and 4 are the nearest ones outside. Each
  // index gets a fresh menu, which keeps one call's effect out of the next check.
  for (long index : {-1L, 4L, 1000L, -2147483648L}) {
    TrayMenu menu = FourItems();
    menu.EnableMenuItem(index, false);
    menu.RemoveMenuItem(index);
    EXPECT_EQ(CaptionsAndKeys(menu), CaptionsAndKeys(FourItems())) << index;
    for (const TrayMenuItem& item : menu.items()) EXPECT_TRUE(item.enabled) << index;
  }
}

TEST(TrayMenu, EnableMenuItemGreysAndRestores) {
  TrayMenu menu = FourItems();
  menu.EnableMenuItem(1, false);
  EXPECT_FALSE(menu.items()[1].enabled);
  menu.EnableMenuItem(1, true);
  EXPECT_TRUE(menu.items()[1].enabled);
}

TEST(TrayMenu, DefaultIndexOutsideTheArrayBecomesZero) {
  struct Case {
    long set;
    int expected;
  };
  for (const Case c : {Case{3, 3}, Case{0, 0}, Case{4, 0}, Case{-1, 0}, Case{99999, 0}}) {
    TrayMenu menu = FourItems();
    // Starting from 2 tells a reset from a call that was ignored: setting 4 must give 0, not leave
    // 2 standing.
    menu.DefaultMenuIndex(2);
    menu.DefaultMenuIndex(c.set);
    EXPECT_EQ(menu.DefaultMenuIndex(), c.expected) << c.set;
  }
}

TEST(TrayMenu, TheBoldItemStaysWithItsItemWhenOthersAreRemoved) {
  struct Case {
    int defaultIndex;
    long removed;
    int expected;
  };
  // Removing 1 while 3 is the default shifts the default to 2; removing 3 while 1 is the default
  // leaves it at 1. Removing the default item itself, 2, falls back to 0. Removing 0 shifts
  // nothing, so a default of 3 stays 3.
  for (const Case c : {Case{3, 1, 2}, Case{1, 3, 1}, Case{2, 2, 0}, Case{3, 0, 3}, Case{0, 0, 0}}) {
    TrayMenu menu = FourItems();
    menu.DefaultMenuIndex(c.defaultIndex);
    menu.RemoveMenuItem(c.removed);
    EXPECT_EQ(menu.DefaultMenuIndex(), c.expected) << c.defaultIndex << " minus " << c.removed;
    EXPECT_TRUE(menu.Valid(menu.DefaultMenuIndex()));
  }
}

TEST(TrayToolTip, KeepsSixtyThreeCharactersUpToTheFirstNul) {
  const std::string s63(63, 'a');
  struct Case {
    std::string in;
    std::string out;
  };
  // The 64-character input loses its last character, while exactly 63 pass whole. The length 5
  // given with "ab\0cd" is needed to get the NUL and "cd" into the string, as a literal alone
  // would end at the NUL. The last case shows that bytes above 0x7F come through unchanged.
  for (const Case& c : {Case{"", ""}, Case{"Tovalo2 - alice", "Tovalo2 - alice"}, Case{s63, s63},
                        Case{s63 + "b", s63}, Case{std::string(500, 'x'), std::string(63, 'x')},
                        Case{std::string("ab\0cd", 5), "ab"}, Case{"\xb0\xe9", "\xb0\xe9"}}) {
    EXPECT_EQ(CutToolTip(c.in), c.out) << c.in.size();
  }
}

}  // namespace
}  // namespace tovalo::client
