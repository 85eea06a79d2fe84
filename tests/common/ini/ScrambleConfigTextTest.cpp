/*
 * Checks the XOR scrambling of configuration text on its own, without files or an engine. The path
 * passed in is used just to select a key, and then the text is changed in place. Since loading and
 * saving share the one function, the tests insist that two calls with the same path cancel out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ini/IniTab.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::ini {
namespace {

struct KeyCase {
  std::string path;
  // An empty key means that text for this path is left as it is.
  std::string_view key;
};

// The last ten characters choose, letter case included.
const std::vector<KeyCase> kKeyCases = {
    {"config.tvl", build::kConfigKey},
    {"data/config.tvl", build::kConfigKey},
    {"myconfig.tvl", build::kConfigKey},
    {"mobiles.tvl", build::kMobilesKey},
    {"Mobiles.tvl", build::kMobilesKey},  // the tail "obiles.tvl" still matches
    {"xobiles.tvl", build::kMobilesKey},
    {"Config.tvl", {}},
    {"CONFIG.TVL", {}},
    {"MOBILES.TVL", {}},
    {"config.tvl.bak", {}},
    {"onfig.tvl", {}},
    {"", {}},
    {"setup.lst", {}},
    {"interface.ini", {}},
};

TEST(ScrambleConfigText, KeyIsChosenByThePathTail) {
  for (const KeyCase& c : kKeyCases) EXPECT_EQ(ScrambleKeyFor(c.path), c.key) << c.path;
}

TEST(ScrambleConfigText, XorsEachByteWithTheRepeatingKey) {
  const std::string_view key = build::kConfigKey;
  // XOR with zero gives the key byte itself, so the result lays the key stream open: position
  // key.size() must show key[0] again.
  std::string zeros(200 * key.size() + 5, '\0');  // several whole key blocks and a tail
  ScrambleConfigText(zeros, "config.tvl");
  for (std::size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], key[i % key.size()]) << i;
}

TEST(ScrambleConfigText, SecondCallGivesTheTextBackAtTheSameLength) {
  // Holds all 256 byte values 40 times, 10240 bytes, so NUL and bytes above 127 are covered at
  // many key positions.
  std::string all;
  for (int round = 0; round < 40; ++round) {
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  }
  for (const char* path : {"config.tvl", "mobiles.tvl"}) {
    std::string text = all;
    ScrambleConfigText(text, path);
    EXPECT_EQ(text.size(), all.size());
    EXPECT_NE(text, all);
    ScrambleConfigText(text, path);
    EXPECT_EQ(text, all) << path;
  }
  std::string plain = all;
  // No key belongs to this spelling, so a single call must already return the input.
  ScrambleConfigText(plain, "Config.tvl");
  EXPECT_EQ(plain, all);
}

}  // namespace
}  // namespace tovalo::ini
