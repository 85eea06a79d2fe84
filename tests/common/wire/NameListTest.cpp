/*
 * Tests the name list format shared by the wire messages: one builder, two readers and the split
 * beneath such lists. Each table row gives one text and what both readers must make of it, so
 * their differences stand side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireTestBytes.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {
namespace {

using Names = std::vector<std::string>;
// The functions take the mark as an argument; one is enough to test them.
constexpr char kMark = kRecipientMark;

TEST(BuildNameList, EveryNameFollowedByTheMark) {
  EXPECT_EQ(BuildNameList({}, kMark), "");
  EXPECT_EQ(BuildNameList({"bob"}, kMark), test::Marked({"bob"}, kMark));
  EXPECT_EQ(BuildNameList({"bob", "", "ann"}, kMark), test::Marked({"bob", "", "ann"}, kMark));
}

// The two ways of reading a list differ on empty items and on text after the last mark.
struct ListCase {
  const char* name;
  std::string text;
  Names client;   // every piece before the last mark
  Names manager;  // up to the first empty item
};

class ListReading : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListReading, ClientAndManagerRules) {
  EXPECT_EQ(ReadNameList(GetParam().text, kMark), GetParam().client);
  EXPECT_EQ(ReadListUntilEmpty(GetParam().text, kMark), GetParam().manager);
}

// Without its last mark, a, mark, b reads as a alone for the client but as a and b for the
// manager. An empty first item turns this round: the client keeps it and b, the manager stops at
// once and gets nothing.
INSTANTIATE_TEST_SUITE_P(
    NameList, ListReading,
    ::testing::Values(
        ListCase{"Empty", "", {}, {}},
        ListCase{"OneName", test::Marked({"bob"}, kMark), {"bob"}, {"bob"}},
        ListCase{
            "ThreeNames", test::Marked({"a", "b", "c"}, kMark), {"a", "b", "c"}, {"a", "b", "c"}},
        ListCase{"LastMarkMissing", test::Join({"a", "b"}, kMark), {"a"}, {"a", "b"}},
        ListCase{"NoMarkAtAll", "lone", {}, {"lone"}},
        ListCase{
            "EmptyItemInTheMiddle", test::Marked({"a", "", "c"}, kMark), {"a", "", "c"}, {"a"}},
        ListCase{"EmptyFirstItem", test::Marked({"", "b"}, kMark), {"", "b"}, {}},
        ListCase{"MarksOnly", test::Marked({"", ""}, kMark), {"", ""}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// No name here is empty or holds the mark, so both readers must agree; control and non-ASCII bytes
// pass unchanged.
TEST(NameList, RoundTripKeepsOrderAndBytes) {
  const Names names = {"Ann", "bob smith", "x\x01y", "\xE9t\xE9"};
  EXPECT_EQ(ReadNameList(BuildNameList(names, kMark), kMark), names);
  EXPECT_EQ(ReadListUntilEmpty(BuildNameList(names, kMark), kMark), names);
}

TEST(SplitAt, OnePieceMoreThanMarks) {
  // Even an empty text is one piece, an empty one.
  EXPECT_EQ(SplitAt("", kMark), Names{""});
  EXPECT_EQ(SplitAt(test::Marked({"a", ""}, kMark), kMark), (Names{"a", "", ""}));
}

}  // namespace
}  // namespace tovalo::wire
