#pragma once
// The samples of one tone, for the sound system.
#include <cstdint>
#include <vector>

namespace tovalo::platform {

// The tone fades in and out over this long, so it starts and stops without a click.
inline constexpr int kToneFadeMs = 5;

// A sine tone of the pitch (Hz) and the length (ms) as signed 16-bit samples at the rate,
// each sample repeated for every channel (interleaved). Nothing for a length or rate below 1.
std::vector<std::int16_t> ToneSamples(int frequency, int milliseconds, int sampleRate,
                                      int channels = 1);

}  // namespace tovalo::platform
