/*
 * Implements two tones: one rings a supplied bell, ignoring pitch and length; the other records
 * each call in order.
 */
#include "common/platform/Tone.h"

namespace tovalo::platform {

BellTone::BellTone(std::function<void()> bell) : bell_(std::move(bell)) {}

void BellTone::Beep(int /*frequency*/, int /*milliseconds*/) {
  if (bell_) bell_();
}

void RecordingTone::Beep(int frequency, int milliseconds) {
  calls_.push_back({frequency, milliseconds});
}

}  // namespace tovalo::platform
