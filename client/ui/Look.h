#pragma once
// The look every client window shares: twips, fonts, colours, the logo pattern, placement.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstdint>

#include "client/core/Appearance.h"

class QWidget;

namespace tovalo::client::ui {

int Twips(int twips);
QRect TwipRect(int left, int top, int width, int height);

// Arial and Courier New as their metric twins (Liberation) first, then what the machine has.
QFont ArialFont(double points, bool bold = false);
QFont CourierFont(double points, bool bold = false);
// A named font of the skin file; Arial where it is Arial or missing.
QFont NamedFont(const std::string& family, double points, bool bold = false);

QColor ToColor(const Rgb& rgb);
// red + 256 * green + 65536 * blue.
QColor ToColor(std::uint32_t value);

// The skin the windows use; the app sets it once at start (defaults until then).
const Appearance& CurrentAppearance();
void SetAppearance(Appearance appearance);

// Fills the window's background with the skin's colour and count + 1 pale logo characters
// at random places, colours and sizes (random part of LogoSize, plus 30 and sizeOffset
// points), and keeps it as the window's background. Returns the painted background.
QPixmap PaintLogoBackground(QWidget& window, int count, int sizeOffset);

// Places the window in the middle of its screen.
void CenterForm(QWidget& window);
// Keeps the window above all others, or releases it.
void SetTopmost(QWidget& window, bool on);

// The light blue band at the foot of the message and input boxes.
inline const QColor kBandBlue{192, 192, 255};

}  // namespace tovalo::client::ui
