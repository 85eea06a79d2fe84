// The status band's stages on ticks, and the status line's texts one after another on the
// fake clock's 10 ms ticks.
#include <gtest/gtest.h>

#include "ClientCoreFixture.h"
#include "client/core/SampleTicker.h"
#include "client/core/StatusBandStages.h"

namespace tovalo::client {
namespace {

using Stage = StatusBandStages::Stage;
using testing::Rec;
constexpr int kInner = 390;   // a 420-twip band inside its border
constexpr int kWidth = 9000;  // the main window

TEST(StatusBandStagesTest, FirstTextIsTheWelcomeInTheSkinsColour) {
  const StatusBandStages band(kInner, kWidth);
  EXPECT_EQ(band.text(), "Welcome to Tovalo2");
  EXPECT_TRUE(band.statusColour());
  EXPECT_EQ(band.stage(), Stage::Idle);
  EXPECT_EQ(band.textTop(), 120);
  EXPECT_GT(band.logoLeft(), kWidth);  // the cover waits out of sight
}

TEST(StatusBandStagesTest, OldTextDropsThenTheNewOneIsSweptIn) {
  StatusBandStages band(kInner, kWidth);
  band.Show("Message received by Bob", false);
  EXPECT_EQ(band.stage(), Stage::Drop);

  EXPECT_FALSE(band.Tick());  // 120 -> 370: still inside the band
  EXPECT_EQ(band.textTop(), 370);
  EXPECT_EQ(band.text(), "Welcome to Tovalo2");
  EXPECT_FALSE(band.Tick());  // 620: out; the new text stands behind the cover
  EXPECT_EQ(band.stage(), Stage::Sweep);
  EXPECT_EQ(band.text(), "Message received by Bob");
  EXPECT_FALSE(band.statusColour());  // black
  EXPECT_EQ(band.textTop(), 120);
  EXPECT_EQ(band.coverLeft(), 240);
  EXPECT_EQ(band.logoLeft(), 0);

  // 1500 twips a tick; free once Label5 is beyond the window's width (10500 > 9000).
  for (int tick = 1; tick <= 6; ++tick) {
    EXPECT_FALSE(band.Tick()) << tick;
    EXPECT_EQ(band.logoLeft(), 1500 * tick);
  }
  EXPECT_TRUE(band.Tick());
  EXPECT_EQ(band.stage(), Stage::Idle);
  EXPECT_FALSE(band.Tick());  // idle ticks change nothing
  EXPECT_EQ(band.text(), "Message received by Bob");
}

TEST(StatusBandStagesTest, ConnectionTextIsSweptInAtOnceInTheSkinsColour) {
  StatusBandStages band(kInner, kWidth);
  band.Sweep("Connected to Tovalo2 Doriradu OFFICE", true);
  EXPECT_EQ(band.stage(), Stage::Sweep);
  EXPECT_EQ(band.text(), "Connected to Tovalo2 Doriradu OFFICE");
  EXPECT_TRUE(band.statusColour());
  EXPECT_EQ(band.coverLeft(), 240);
}

TEST(StatusBandStagesTest, ANarrowerWindowEndsTheSweepSooner) {
  StatusBandStages band(kInner, kWidth);
  band.Sweep("x", false);
  band.setWindowWidth(2000);
  EXPECT_FALSE(band.Tick());  // Label5 at 1500
  EXPECT_TRUE(band.Tick());   // 3000
}

TEST(StatusBandStagesTest, ATextHandedOverMidSweepDropsTheOneBeingSweptIn) {
  StatusBandStages band(kInner, kWidth);
  band.Sweep("first", false);
  band.Tick();
  band.Show("second", false);
  EXPECT_EQ(band.stage(), Stage::Drop);
  band.Tick();
  band.Tick();
  EXPECT_EQ(band.text(), "second");
}

TEST(SampleTickerTest, MovesLeftAndComesBackAtTheRightEdgeOnceGone) {
  EXPECT_EQ(NextSampleLeft(0, 5000, 3300), -100);
  EXPECT_EQ(NextSampleLeft(-4850, 5000, 3300), -4950);
  EXPECT_EQ(NextSampleLeft(-4900, 5000, 3300), 3300);  // left <= -width
  EXPECT_EQ(NextSampleLeft(3300, 5000, 3300), 3200);
}

// The core's status line with the band animated on the fake clock, one tick per 10 ms.
class StatusOrderingTest : public testing::ClientCoreTest {
 protected:
  StatusOrderingTest() {
    host.statusSink = [this](const std::string& text, bool statusColour) {
      if (statusColour)
        band.Sweep(text, true);
      else
        band.Show(text, false);
      if (!ticking) Tick();
    };
  }
  void Tick() {
    ticking = true;
    host.Schedule(std::chrono::milliseconds(kStatusTickMs), [this] {
      const bool free = band.Tick();
      ticking = band.running();
      if (ticking) Tick();
      if (free) core->OnStatusLineFree();
    });
  }
  void AdvanceMs(int ms) { host.AdvanceBy(std::chrono::milliseconds(ms)); }

  StatusBandStages band{kInner, kWidth};
  bool ticking = false;
};

TEST_F(StatusOrderingTest, NextTextOnlyAfterTheSweepAndOnlyTheConnectionTextInTheSkinsColour) {
  LogIn();
  EXPECT_EQ(band.text(), "Connected to Tovalo2 Doriradu DORIRADU1");
  EXPECT_TRUE(band.statusColour());
  Bytes(Rec("received", "Bob") + Rec("received", "Carol"));

  AdvanceMs(60);  // six sweep ticks: the connection text still sweeps in
  EXPECT_EQ(band.stage(), Stage::Sweep);
  EXPECT_EQ(band.text(), "Connected to Tovalo2 Doriradu DORIRADU1");
  EXPECT_EQ(host.statusTexts.size(), 1u);

  AdvanceMs(10);  // the sweep ends: Bob's text starts dropping the old one
  ASSERT_EQ(host.statusTexts.size(), 2u);
  EXPECT_EQ(band.stage(), Stage::Drop);
  AdvanceMs(10);
  EXPECT_EQ(band.text(), "Connected to Tovalo2 Doriradu DORIRADU1");
  AdvanceMs(10);
  EXPECT_EQ(band.text(), "Message received by Bob");
  EXPECT_FALSE(band.statusColour());

  AdvanceMs(60);
  EXPECT_EQ(host.statusTexts.size(), 2u);  // Carol waits for Bob's sweep
  AdvanceMs(10 + 20);
  EXPECT_EQ(band.text(), "Message received by Carol");
  EXPECT_FALSE(band.statusColour());
  AdvanceMs(70);
  EXPECT_FALSE(core->statusLine().busy());
  EXPECT_FALSE(band.running());
}

}  // namespace
}  // namespace tovalo::client
