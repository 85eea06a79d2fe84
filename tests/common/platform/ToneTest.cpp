// The tones the client plays: the generated samples' pitch and length, and the bell where
// no audio output exists.
#include <QAudioDevice>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/platform/AudioTone.h"
#include "common/platform/ToneSamples.h"

namespace tovalo::platform {
namespace {

// Sign changes from one frame to the next: twice the pitch per second of samples.
int ZeroCrossings(const std::vector<std::int16_t>& samples, int channels) {
  int crossings = 0;
  for (std::size_t i = static_cast<std::size_t>(channels); i < samples.size();
       i += static_cast<std::size_t>(channels))
    if ((samples[i - static_cast<std::size_t>(channels)] < 0) != (samples[i] < 0)) ++crossings;
  return crossings;
}

TEST(ToneSamplesTest, PitchAndLengthOfTheThreeRisingTones) {
  struct Case {
    int frequency, rate, channels;
  };
  const Case cases[] = {{200, 48000, 1}, {400, 48000, 1}, {800, 48000, 1},
                        {200, 44100, 2}, {800, 44100, 2}, {400, 8000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " Hz at " + std::to_string(c.rate));
    const std::vector<std::int16_t> samples = ToneSamples(c.frequency, 50, c.rate, c.channels);
    EXPECT_EQ(samples.size(), static_cast<std::size_t>(c.rate / 20 * c.channels)) << "50 ms";
    // 50 ms of f Hz: f / 20 periods, two crossings each.
    const int expected = c.frequency / 10;
    EXPECT_NEAR(ZeroCrossings(samples, c.channels), expected, 2);
    if (c.channels == 2) {
      for (std::size_t i = 0; i + 1 < samples.size(); i += 2) ASSERT_EQ(samples[i], samples[i + 1]);
    }
    // Loud in the middle, silent at both ends (no click).
    std::int16_t peak = 0;
    for (std::int16_t s : samples) peak = std::max<std::int16_t>(peak, s);
    EXPECT_GT(peak, 8000);
    EXPECT_LT(std::abs(samples.front()), 200);
    EXPECT_LT(std::abs(samples.back()), 2000);
  }
}

TEST(ToneSamplesTest, NothingForNoLength) {
  EXPECT_TRUE(ToneSamples(200, 0, 48000).empty());
  EXPECT_TRUE(ToneSamples(200, 50, 0).empty());
  EXPECT_TRUE(ToneSamples(200, -5, 48000).empty());
}

// Without an audio output the three tones of one message ring the bell once; the next
// message rings it again.
TEST(AudioToneTest, WithoutAnOutputTheBellRingsOncePerMessage) {
  int rings = 0;
  std::int64_t now = 0;
  AudioTone tone([&] { ++rings; }, [&] { return now; }, [] { return QAudioDevice(); });
  Tone& asTone = tone;
  for (int message = 0; message < 3; ++message) {
    for (int frequency : {200, 400, 800}) {
      asTone.Beep(frequency, 50);
      now += 80;  // the tone and the 30 ms pause
    }
    EXPECT_EQ(rings, message + 1);
  }
  EXPECT_EQ(tone.playing(), 0);
}

}  // namespace
}  // namespace tovalo::platform
