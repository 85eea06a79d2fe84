/*
 * Splits kDefaultSettings at byte 0x86 and compares the pieces. The separator ends a piece, so the
 * leading one yields the empty first piece and nothing remains after the last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/DefaultSettings.h"

namespace tovalo::text {
namespace {

TEST(DefaultSettings, IsFourPiecesEachFollowedBySeparatorAfterAnEmptyList) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : kDefaultSettings) {
    if (c == '\x86') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  EXPECT_EQ(piece, "");  // nothing after the last separator
  EXPECT_EQ(pieces, (std::vector<std::string>{"", "12845056", "16777215", "True", "100"}));
}

}  // namespace
}  // namespace tovalo::text
