#pragma once
#include <QRect>

#include "popup/OrvoPopUpExport.h"

namespace tovalo::popup {

// Where the pop-up opens, in screen pixels: at the control's left edge, below the control
// when the screen has more room below it than the pop-up's height, otherwise above it (but
// never above the screen's top). Sizes are given in twips; the pop-up is cut to the screen's
// size.
ORVOPOPUP_EXPORT QRect PlacePopUp(const QRect& controlOnScreen, int popWidthTwips,
                                  int popHeightTwips, const QRect& screen);

}  // namespace tovalo::popup
