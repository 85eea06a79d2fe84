/*
 * Gives the windows their common look: sizes converted from twips, fonts chosen by order of
 * family, and labels and buttons made ready in place. The background helpers work through the
 * window's palette, so SprinkleBackground starts from whatever colour the palette holds, and
 * MakeWhite has to run before it for a white ground. The marks are painted once into a pixmap that
 * becomes the palette's brush, so later repaints need no new drawing.
 */
#include "doriradu/ui/WindowDecor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <random>

#include "common/platform/Twips.h"

namespace tovalo::doriradu::ui {
namespace {

// Qt takes the first family in the list that is installed; the style hint only guides the choice
// when none of them is.
QFont FontOf(const QStringList& families, QFont::StyleHint hint, double points, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Where a mark may land: the inner size less 50 pixels, never negative.
int Span(int inner) { return inner > 50 ? inner - 50 : 1; }

}  // namespace

QRect TwipRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

QSize TwipSize(int width, int height) { return {Twips(width), Twips(height)}; }

int Twips(int twips) { return platform::TwipsToPixels(twips); }

// The borders come off while the sizes are still twips, so each side is converted once: 4920 by
// 3105 becomes 4830 by 2715 twips, then pixels.
QSize FramedClientSize(int widthTwips, int heightTwips) {
  constexpr int kBordersTwips = 90;      // three pixels each side
  constexpr int kTitleAndBorders = 390;  // a title bar of twenty pixels and both borders
  return TwipSize(widthTwips - kBordersTwips, heightTwips - kTitleAndBorders);
}

// The parent owns the label and deletes it; the pointer is only for further setup.
QLabel* DialogLabel(QWidget* parent, const QString& text, QRect place, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setGeometry(place);
  return label;
}

QPushButton* DialogButton(QWidget* parent, const QString& text, const QString& name, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(ArialFont(8.25));
  button->setGeometry(place);
  return button;
}

// The metric-compatible free fonts come first: the system's own substitute for "Arial"
// (often a wider face) must never decide how much room a text takes.
QFont ArialFont(double points, bool bold) {
  return FontOf({"Liberation Sans", "Arial", "DejaVu Sans"}, QFont::SansSerif, points, bold);
}

QFont CourierFont(double points, bool bold) {
  return FontOf({"Liberation Mono", "Courier New", "DejaVu Sans Mono"}, QFont::Monospace, points,
                bold);
}

QString DegreeSign() { return QString(QChar(0x00B0)); }

QPixmap SprinkleBackground(QWidget& window, int n, int largestSize) {
  const QSize size = window.size();
  QPixmap background(size);
  background.fill(window.palette().color(QPalette::Window));
  std::mt19937 random(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  std::uniform_int_distribution<int> shade(200, 249);
  // The lower bound may not exceed the upper one, so a largestSize of 16 or less leaves 15 as the
  // only size; 150 gives 15 to 149.
  std::uniform_int_distribution<int> points(15, largestSize > 16 ? largestSize - 1 : 15);

  QPainter painter(&background);
  for (int i = 0; i <= n; ++i) {
    // The fraction stays below 1, so a 300-pixel width gives 0 to 249, and a width of 50 or less
    // gives 0.
    const int x = static_cast<int>(fraction(random) * Span(size.width()));
    const int y = static_cast<int>(fraction(random) * Span(size.height()));
    painter.setPen(QColor(shade(random), shade(random), 255));
    painter.setFont(CourierFont(points(random), true));
    // The position is the mark's top left corner, as on the old drawing surface.
    painter.drawText(QRect(x, y, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop,
                     DegreeSign());
  }
  // The painter must let go of the pixmap before it is copied into the brush and returned.
  painter.end();

  QPalette palette = window.palette();
  palette.setBrush(QPalette::Window, background);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  return background;
}

void CenterForm(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame counts the title bar and borders, and move() places the frame's corner too, so both
  // sides of the sum agree.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

void SetTopmost(QWidget& window, bool on) {
  // Read before the flag changes, so that a window that was hidden stays hidden.
  const bool visible = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window.show();  // changing the flags hides the window
}

void MakeWhite(QWidget& window) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::white);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

}  // namespace tovalo::doriradu::ui
