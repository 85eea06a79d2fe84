/*
 * Computes a sine tone sample by sample, shaping both ends with a raised-cosine fade.
 */
#include "common/platform/ToneSamples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovalo::platform {
namespace {

// A third of full scale: heard, never harsh.
constexpr double kAmplitude = 32767.0 / 3.0;

}  // namespace

std::vector<std::int16_t> ToneSamples(int frequency, int milliseconds, int sampleRate,
                                      int channels) {
  if (milliseconds < 1 || sampleRate < 1 || channels < 1) return {};
  // At 48000 Hz, 100 ms gives 4800 frames and a fade of 240; long long keeps the product from
  // overflowing int.
  const long long frames = static_cast<long long>(sampleRate) * milliseconds / 1000;
  const long long fade = std::max(1LL, static_cast<long long>(sampleRate) * kToneFadeMs / 1000);
  std::vector<std::int16_t> out;
  out.reserve(static_cast<std::size_t>(frames * channels));
  const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
  for (long long i = 0; i < frames; ++i) {
    // Distance to the nearer end: 0 gives silence, 120 of 240 gives gain 0.5. A tone shorter than
    // two fades never reaches full gain.
    const long long edge = std::min(i, frames - 1 - i);
    const double gain = edge >= fade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
    const auto sample =
        static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(step * i)));
    for (int c = 0; c < channels; ++c) out.push_back(sample);
  }
  return out;
}

}  // namespace tovalo::platform
