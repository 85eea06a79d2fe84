// The options panel's "Apply" in the core: the options come into force, within their ranges,
// go to the Doriradu with the personal list, and the banners take them.
#include <gtest/gtest.h>

#include "ClientCoreFixture.h"

namespace tovalo::client {
namespace {

using OptionsActionsTest = testing::ClientCoreTest;

TEST_F(OptionsActionsTest, ApplyingBannerOptionsPutsThemInForceSavesThemAndAppliesThem) {
  LogIn(
      "Bob\x83\x86"
      "255\x86"
      "0\x86"
      "True\x86"
      "100\x86");
  const int before = bannerOptionChanges;
  core->ApplyBannerOptions(BannerOptions{65280, 16777215, false, 0});
  EXPECT_EQ(core->state().banner.backColour, 65280u);
  EXPECT_FALSE(core->state().banner.beepOn);
  EXPECT_EQ(core->state().banner.speed, 1);  // kept within the timer's range
  const auto saved = host.Sent("savesettings");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].fields[2],
            "Bob\x83\x86"
            "65280\x86"
            "16777215\x86"
            "False\x86"
            "1\x86");
  EXPECT_EQ(bannerOptionChanges, before + 1);  // the banners take them
  core->ApplyBannerOptions(BannerOptions{0x1FFFFFF, 2, true, 900});
  EXPECT_EQ(core->state().banner.speed, 200);
  EXPECT_EQ(core->state().banner.backColour, 0xFFFFFFu);  // red, green and blue only
}

}  // namespace
}  // namespace tovalo::client
