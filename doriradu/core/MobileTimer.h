#pragma once
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// The mobile queue's 30,000 ms timer. Nothing in the Doriradu starts it; it is here so the
// queue keeps its documented behaviour should a way to reach phones ever be added.
void StartMobileTimer(CoreState& state);
void StopMobileTimer(CoreState& state);

}  // namespace tovalo::doriradu
