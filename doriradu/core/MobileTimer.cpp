#include "doriradu/core/MobileTimer.h"

namespace tovalo::doriradu {
namespace {

// Each tick arms the next: the timer keeps running until stopped.
void Arm(CoreState& state) {
  state.mobileQueue.timer = state.scheduler.After(MobileQueue::kTimerInterval, [&state] {
    state.mobileQueue.timer = 0;
    state.mobileQueue.Tick();
    Arm(state);
  });
}

}  // namespace

void StartMobileTimer(CoreState& state) {
  StopMobileTimer(state);
  Arm(state);
}

void StopMobileTimer(CoreState& state) { state.scheduler.Cancel(state.mobileQueue.timer); }

}  // namespace tovalo::doriradu
