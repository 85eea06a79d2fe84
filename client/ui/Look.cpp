/*
 * Turns the skin's settings into Qt fonts, colours and a painted window background, and places and
 * stacks windows. One Appearance object lies behind CurrentAppearance and SetAppearance, and
 * PaintLogoBackground reads it afresh at each call. A later SetAppearance therefore affects the
 * next painting, while a window already painted keeps its picture until it is painted again.
 */
#include "client/ui/Look.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

#include "common/platform/Twips.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {

// Built on first use, so callers that come before SetAppearance get the defaults. A reference from
// CurrentAppearance stays valid after a change, but then shows the new values.
Appearance& Skin() {
  static Appearance appearance;
  return appearance;
}

// Qt tries the families in order and falls back on the hint when none is installed.
QFont FontOf(QStringList families, QFont::StyleHint hint, double points, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace

int Twips(int twips) { return platform::TwipsToPixels(twips); }

QRect TwipRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

QFont ArialFont(double points, bool bold) {
  return FontOf({"Liberation Sans", "Arial", "DejaVu Sans"}, QFont::SansSerif, points, bold);
}

QFont CourierFont(double points, bool bold) {
  return FontOf({"Liberation Mono", "Courier New", "DejaVu Sans Mono"}, QFont::Monospace, points,
                bold);
}

QFont NamedFont(const std::string& family, double points, bool bold) {
  const QString name = text::FromWire(family);
  if (name.compare("Arial", Qt::CaseInsensitive) == 0 || name.isEmpty())
    return ArialFont(points, bold);
  if (name.compare("Courier New", Qt::CaseInsensitive) == 0) return CourierFont(points, bold);
  return FontOf({name, "Liberation Sans"}, QFont::AnyStyle, points, bold);
}

QColor ToColor(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// Red is the low byte, the reverse of Qt's QRgb, so handing the value straight to QColor would
// swap red and blue. 0x00FF8000 gives red 0, green 128, blue 255; the top eight bits are ignored.
QColor ToColor(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

const Appearance& CurrentAppearance() { return Skin(); }
void SetAppearance(Appearance appearance) { Skin() = std::move(appearance); }

QPixmap PaintLogoBackground(QWidget& window, int count, int sizeOffset) {
  const Appearance& a = Skin();
  // A pixmap without area cannot be painted on, so each side is at least one pixel.
  const QSize size = window.size().expandedTo(QSize(1, 1));
  QPixmap background(size);
  background.fill(ToColor(a.back));
  QPainter painter(&background);
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  auto r = [&random] { return random.generateDouble(); };
  // The maximum comes first and is not reached: part(240, 200) with a draw of 0.5 gives 220.
  auto part = [&](int max, int min) { return static_cast<int>(r() * (max - min) + min); };
  const QString logo = text::FromWire(a.logoCharacter);
  for (int i = 0; i <= count; ++i) {
    // Starting up to 50 pixels outside lets the left and top edges cut through characters too.
    const int x = static_cast<int>(r() * size.width()) - 50;
    const int y = static_cast<int>(r() * size.height()) - 50;
    const QColor colour(std::clamp(part(a.logoRedMax, a.logoRedMin), 0, 255),
                        std::clamp(part(a.logoGreenMax, a.logoGreenMin), 0, 255),
                        std::clamp(part(a.logoBlueMax, a.logoBlueMin), 0, 255));
    // With a logoSize of 40 and a sizeOffset of 50, sizes run from 80 to 119 points.
    const int points = static_cast<int>(r() * a.logoSize) + 30 + sizeOffset;
    if (points <= 0 || points > 2000) continue;  // a size out of range draws nothing
    painter.setFont(NamedFont(a.logoFont, points, true));
    painter.setPen(colour);
    // The character's top-left corner at the place, as the system draws text.
    painter.drawText(QRect(x, y, size.width() * 4, size.height() * 4), Qt::AlignLeft | Qt::AlignTop,
                     logo);
  }
  painter.end();
  QPalette palette = window.palette();
  palette.setBrush(QPalette::Window, QBrush(background));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  return background;
}

void CenterForm(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // Until the window has been shown its frame may be unknown; the plain size is the least used.
  const QSize frame = window.frameGeometry().size().expandedTo(window.size());
  window.move(area.left() + (area.width() - frame.width()) / 2,
              area.top() + (area.height() - frame.height()) / 2);
}

void SetTopmost(QWidget& window, bool on) {
  // Changing the flags makes a new native window, which the window manager places anew.
  if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  // Read before the flag changes, so that a hidden window stays hidden.
  const bool visible = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window.show();  // changing the flags hides the window
}

}  // namespace tovalo::client::ui
