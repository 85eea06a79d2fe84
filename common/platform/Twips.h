#pragma once

namespace tovalo::platform {

// Window geometry is given in twips; the screen counts 15 twips to the pixel (96 dpi).
inline constexpr int kTwipsPerPixel = 15;

// To the nearest pixel, halves away from zero.
constexpr int TwipsToPixels(int twips) {
  const long long half = kTwipsPerPixel / 2;
  const long long t = twips;
  return static_cast<int>(t >= 0 ? (t + half) / kTwipsPerPixel : -((-t + half) / kTwipsPerPixel));
}

constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace tovalo::platform
