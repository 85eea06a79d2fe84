#pragma once
// The options panel's sample line: Timer4 moves the text left, and once it has left its box
// completely it comes in again at the box's right edge. Twips.
namespace tovalo::client {

inline constexpr int kSampleStep = 100;
inline constexpr int kSampleTickMs = 100;  // Timer4 before the speed is applied
inline constexpr const char* kSampleText =
    "This is just a sample message to demonstrate your current settings";

constexpr int NextSampleLeft(int left, int textWidth, int boxWidth) {
  const int next = left - kSampleStep;
  return next <= -textWidth ? boxWidth : next;
}

}  // namespace tovalo::client
