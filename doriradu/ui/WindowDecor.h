#pragma once
// The look the Doriradu's windows share: geometry in twips, fonts, colours, the sprinkled
// background, and the window placement routines.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tovalo::doriradu::ui {

// left, top, width, height in twips, as pixels.
QRect TwipRect(int left, int top, int width, int height);
QSize TwipSize(int width, int height);
int Twips(int twips);
// The inner size of a bordered window whose outer size (title bar and borders included) is
// given in twips.
QSize FramedClientSize(int widthTwips, int heightTwips);

// Arial and Courier New as their metric-compatible Liberation Sans and Liberation Mono
// (fonts-liberation2), or the nearest the machine has.
QFont ArialFont(double points, bool bold = false);
QFont CourierFont(double points, bool bold = false);

// A dialog's label at a place in pixels, Arial 8.25 unless told otherwise.
QLabel* DialogLabel(QWidget* parent, const QString& text, QRect place,
                    const QFont& font = ArialFont(8.25));
// A dialog's push button in Arial 8.25, named so tests can find it.
QPushButton* DialogButton(QWidget* parent, const QString& text, const QString& name, QRect place);

inline const QColor kPaleBlue{192, 208, 255};
inline const QColor kNavy{0, 0, 128};
inline const QColor kNoteGrey{64, 64, 64};

// The degree sign the Doriradu sprinkles and shows in its status bar.
QString DegreeSign();

// Draws n + 1 degree signs at random places, in random pale blue shades and sizes from 15 up
// to largestSize - 1 points, on the window's persistent background, and returns that
// background. Seeded from the clock on each call.
QPixmap SprinkleBackground(QWidget& window, int n, int largestSize);

// Places the window in the middle of its screen.
void CenterForm(QWidget& window);

// Keeps the window above all others, or releases it.
void SetTopmost(QWidget& window, bool on);

// A white window (its background), as every Doriradu window is.
void MakeWhite(QWidget& window);

}  // namespace tovalo::doriradu::ui
