#include "popup/PopUpPlacement.h"

#include <algorithm>

#include "common/platform/Twips.h"

namespace tovalo::popup {

using platform::kTwipsPerPixel;
using platform::TwipsToPixels;

QRect PlacePopUp(const QRect& controlOnScreen, int popWidthTwips, int popHeightTwips,
                 const QRect& screen) {
  // A size read from saved properties is not checked; a pop-up is never smaller than nothing
  // nor larger than the screen.
  const int width = std::clamp(TwipsToPixels(popWidthTwips), 0, std::max(0, screen.width()));
  const int height = std::clamp(TwipsToPixels(popHeightTwips), 0, std::max(0, screen.height()));
  const int controlTop = controlOnScreen.y();
  const int controlBottom = controlOnScreen.y() + controlOnScreen.height();
  const int screenBottom = screen.y() + screen.height();
  // Compared in twips, as the sizes are given, so a pop-up that would end exactly on the
  // screen's bottom edge opens above.
  const long long roomBelow = static_cast<long long>(screenBottom) * kTwipsPerPixel -
                              static_cast<long long>(controlBottom) * kTwipsPerPixel;
  const int top =
      roomBelow > popHeightTwips ? controlBottom : std::max(screen.y(), controlTop - height);
  return QRect(controlOnScreen.x(), top, width, height);
}

}  // namespace tovalo::popup
