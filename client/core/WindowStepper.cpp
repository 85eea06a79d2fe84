#include "client/core/WindowStepper.h"

namespace tovalo::client {

void WindowStepper::Start(int currentHeight) {
  running_ = true;
  expanding_ = IsCollapsed(currentHeight);
  if (expanding_) {
    next_ = kCollapsedHeight;
    return;
  }
  // A collapse started in the middle of a move goes on from where the window is, without a
  // jump to the full height first.
  next_ = kExpandedHeight;
  while (next_ >= currentHeight && next_ > kCollapsedHeight) next_ -= kHeightStep;
  if (next_ < kCollapsedHeight) next_ = kCollapsedHeight;
  if (currentHeight >= kExpandedHeight) next_ = kExpandedHeight;
}

std::optional<int> WindowStepper::Next() {
  if (!running_) return std::nullopt;
  const int height = next_;
  if (expanding_) {
    if (height == kExpandedHeight) {
      running_ = false;
    } else {
      next_ = height + kHeightStep <= kExpandedHeight ? height + kHeightStep : kExpandedHeight;
    }
  } else {
    if (height == kCollapsedHeight) {
      running_ = false;
    } else {
      next_ = height - kHeightStep > kCollapsedHeight ? height - kHeightStep : kCollapsedHeight;
    }
  }
  return height;
}

}  // namespace tovalo::client
