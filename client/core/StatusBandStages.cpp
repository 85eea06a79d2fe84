/*
 * Moves the status text through its stages, one step per Tick. Show lets the old text drop first,
 * Sweep skips the drop, and both end in BeginSweep, which makes the waiting text the current one.
 * Positions are only numbers here, read back through the getters.
 */
#include "client/core/StatusBandStages.h"

namespace tovalo::client {

// The cover starts out of sight, beyond the window's right edge.
StatusBandStages::StatusBandStages(int bandInnerHeight, int windowWidth)
    : bandInnerHeight_(bandInnerHeight),
      windowWidth_(windowWidth),
      coverLeft_(windowWidth + kStatusLogoGap + 1) {}

void StatusBandStages::Show(std::string text, bool statusColour) {
  nextText_ = std::move(text);
  nextStatusColour_ = statusColour;
  // While a drop is already running only the waiting text changes, and the fall goes on.
  if (stage_ == Stage::Idle) stage_ = Stage::Drop;
  // During a sweep the drop starts again from where the text stands.
  if (stage_ == Stage::Sweep) stage_ = Stage::Drop;
}

void StatusBandStages::Sweep(std::string text, bool statusColour) {
  nextText_ = std::move(text);
  nextStatusColour_ = statusColour;
  BeginSweep();
}

void StatusBandStages::BeginSweep() {
  coverLeft_ = kStatusCoverStart;
  textTop_ = kStatusTextTop;
  text_ = std::move(nextText_);
  nextText_.clear();
  statusColour_ = nextStatusColour_;
  stage_ = Stage::Sweep;
}

bool StatusBandStages::Tick() {
  switch (stage_) {
    case Stage::Idle:
      return false;
    case Stage::Drop:
      textTop_ += kStatusDropStep;
      // With an inner height of 420 the top goes 120, 370, 620, so the second tick starts the
      // sweep.
      if (textTop_ > bandInnerHeight_) BeginSweep();
      return false;
    case Stage::Sweep:
      coverLeft_ += kStatusSweepStep;
      // The logo trails the cover, so the stage ends only when it too is past the right edge.
      if (logoLeft() <= windowWidth_) return false;
      stage_ = Stage::Idle;
      return true;
  }
  return false;
}

}  // namespace tovalo::client
