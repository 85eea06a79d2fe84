// The banner options chosen in the options panel.
#include <algorithm>

#include "client/core/ClientCore.h"

namespace tovalo::client {

void ClientCore::ApplyBannerOptions(const BannerOptions& options) {
  BannerOptions inForce = options;
  inForce.backColour &= kMaxColour;
  inForce.textColour &= kMaxColour;
  inForce.speed = std::clamp(inForce.speed, kMinBannerSpeed, kMaxBannerSpeed);
  state_.banner = inForce;
  optionsUnsaved_ = true;
  SaveSettings();
}

}  // namespace tovalo::client
