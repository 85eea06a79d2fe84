// interface.ini: every key that is missing, empty, not a number or out of range falls back
// to its own default; the rest is taken as written, in the file's single-byte code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "client/core/Appearance.h"

namespace tovalo::client {
namespace {

// An absent value and an empty string are different rows: the first writes no line for the key,
// the second writes "BackRed=" with nothing after it.
struct KeyCase {
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nothing: the key is not in the file
  // Gives the tested member as text, so that numbers and strings share one type of expected value.
  std::function<std::string(const Appearance&)> field;
  std::string expected;
};

std::string N(int value) { return std::to_string(value); }

TEST(AppearanceTableTest, EachKeyFallsBackToItsDefaultWhenMissingEmptyNonNumericOrOutOfRange) {
  const auto backRed = [](const Appearance& a) { return N(a.back.red); };
  const auto logoSize = [](const Appearance& a) { return N(a.logoSize); };
  const auto logoRedMax = [](const Appearance& a) { return N(a.logoRedMax); };
  const auto logoBlueMin = [](const Appearance& a) { return N(a.logoBlueMin); };
  const auto fontRed = [](const Appearance& a) { return N(a.font.red); };
  const auto statusGreen = [](const Appearance& a) { return N(a.status.green); };
  const auto statusLogoBlue = [](const Appearance& a) { return N(a.statusLogo.blue); };
  const auto statusTextRed = [](const Appearance& a) { return N(a.statusText.red); };
  const auto logo = [](const Appearance& a) { return a.logoCharacter; };
  const auto logoFont = [](const Appearance& a) { return a.logoFont; };
  const auto fontName = [](const Appearance& a) { return a.fontName; };

  // A number counts only when the whole value is one: "12abc" and "12.5" give 255, not 12, while
  // the blanks around " 17 " are ignored. A value out of range is not clamped: LogoRedMax=300
  // gives that key's own default, 250, and not 255. 99999999999 does not fit in 32 bits and must
  // still end as the default, 191.
  const KeyCase cases[] = {
      {"Background", "BackRed", std::nullopt, backRed, "255"},
      {"Background", "BackRed", "", backRed, "255"},
      {"Background", "BackRed", "abc", backRed, "255"},
      {"Background", "BackRed", "12abc", backRed, "255"},
      {"Background", "BackRed", "12.5", backRed, "255"},
      {"Background", "BackRed", "256", backRed, "255"},
      {"Background", "BackRed", "-1", backRed, "255"},
      {"Background", "BackRed", "0", backRed, "0"},
      {"Background", "BackRed", " 17 ", backRed, "17"},
      {"Background", "LogoSize", "40", logoSize, "40"},
      {"Background", "LogoSize", "forty", logoSize, "95"},
      {"Background", "LogoSize", "-5", logoSize, "95"},
      {"Background", "LogoSize", "40000", logoSize, "95"},  // beyond a 16-bit number
      {"Background", "LogoRedMax", "300", logoRedMax, "250"},
      {"Background", "LogoRedMax", "220", logoRedMax, "220"},
      {"Background", "LogoBlueMin", "", logoBlueMin, "255"},
      {"Text", "FontRed", "300", fontRed, "0"},
      {"Text", "FontRed", "255", fontRed, "255"},
      {"Miscellaneous", "StatusGreen", "1e2", statusGreen, "191"},
      {"Miscellaneous", "StatusGreen", "99999999999", statusGreen, "191"},
      {"Miscellaneous", "StatusGreen", "7", statusGreen, "7"},
      {"Miscellaneous", "StatusLogoBlue", "-5", statusLogoBlue, "255"},
      {"Miscellaneous", "StatusTextRed", "x", statusTextRed, "0"},
      {"Miscellaneous", "StatusTextRed", "200", statusTextRed, "200"},
      {"Background", "LogoCharacter", std::nullopt, logo, "\xB0"},
      {"Background", "LogoCharacter", "", logo, "\xB0"},
      {"Background", "LogoCharacter", "\xA7", logo, "\xA7"},  // one Windows-1252 byte
      {"Background", "LogoFont", "", logoFont, "Courier New"},
      {"Text", "FontName", "", fontName, "Arial"},
      {"Text", "FontName", "Liberation Serif", fontName, "Liberation Serif"},
  };

  // One path serves all the rows; each turn of the loop rewrites the file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("tovalo-interface-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".ini");
  for (const KeyCase& c : cases) {
    {
      // The inner block closes the stream before LoadAppearance opens the path; otherwise the text
      // could still sit in the stream's buffer. trunc drops the previous row's key, and binary
      // writes the bytes unchanged.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << "[" << c.section << "]\n";
      // Keeps the section filled in the rows without a value, so that they test a missing key in a
      // section that exists.
      file << "Unrelated=1\n";
      if (c.value) file << c.key << "=" << *c.value << "\n";
    }
    const Appearance a = LoadAppearance(path.string());
    // EXPECT, not ASSERT: after a mismatch the later rows still run and the file is still removed.
    EXPECT_EQ(c.field(a), c.expected)
        << c.section << "/" << c.key << "=" << c.value.value_or("(missing)");
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tovalo::client
