/*
 * Builds the borderless start-up window from pixel-placed labels over a hand-painted frame and
 * logo. The constructor fixes the size, whitens the palette and starts a one-second timer whose
 * ticks lead to the closing. The show event then scatters marks over the white ground and centres
 * the window, so it relies on the size and colour being set already. Painting lays bands, edge
 * lines and logo over that background, and the child labels draw themselves on top.
 */
#include "doriradu/ui/SplashWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPen>

#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr int kBand = 6;  // pixels of the pale blue bands along the edges

QLabel* Text(QWidget* parent, const QString& text, QFont font, QRect place,
             const QColor& colour = Qt::black) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setGeometry(place);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// The logo: a navy disc holding the Doriradu's degree sign.
void DrawLogo(QPainter& painter, QRect place) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kNavy);
  painter.drawEllipse(place);
  // The degree sign, drawn as its ring so it sits in the middle at any font.
  painter.setPen(QPen(Qt::white, place.width() / 10.0));
  painter.setBrush(Qt::NoBrush);
  // For the 52-pixel logo the ring is 52 * 2 / 5 = 20 pixels across; moving it back by half of
  // that puts its middle on the disc's centre.
  const int ring = place.width() * 2 / 5;
  painter.drawEllipse(
      QRect(0, 0, ring, ring).translated(place.center() - QPoint(ring / 2, ring / 2)));
}

}  // namespace

SplashWindow::SplashWindow(const QString& version, const QString& buildDate, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmSplash");
  // Closing must only hide the window: RunWindowed keeps it as a local variable, which Qt must not
  // delete.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(TwipSize(4920, 3105));
  MakeWhite(*this);

  Text(this, "Tovalo2", ArialFont(48, true), QRect(20, 70, width() - 30, 80));
  Text(this, "Doriradu", ArialFont(15.75, true), QRect(150, 146, width() - 160, 30), Qt::gray)
      ->setAlignment(Qt::AlignRight);
  Text(this, "Version: " + version, ArialFont(8.25), QRect(20, 168, width() - 40, 16))
      ->setObjectName("lblVersion");
  Text(this, "Build date: " + buildDate, ArialFont(8.25), QRect(20, 184, width() - 40, 16))
      ->setObjectName("lblBuildDate");

  seconds_.setInterval(1000);
  connect(&seconds_, &QTimer::timeout, this, &SplashWindow::Tick);
  seconds_.start();
}

void SplashWindow::Tick() {
  // Ticks one and two return here; the third stops the timer and closes.
  if (++ticks_ < kTicksShown) return;
  seconds_.stop();
  close();
}

void SplashWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SprinkleBackground(*this, 10, 150);
  CenterForm(*this);
}

void SplashWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  const QRect inner = rect();
  // The bands go down first because the edge lines run over their outermost pixels.
  painter.fillRect(0, 0, width(), kBand, kPaleBlue);
  painter.fillRect(0, height() - kBand, width(), kBand, kPaleBlue);
  painter.fillRect(0, 0, kBand, height(), kPaleBlue);
  painter.fillRect(width() - kBand, 0, kBand, height(), kPaleBlue);
  // The raised edge: light from the top left.
  painter.setPen(Qt::white);
  painter.drawLine(inner.topLeft(), inner.topRight());
  painter.drawLine(inner.topLeft(), inner.bottomLeft());
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(inner.bottomLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomRight());
  DrawLogo(painter, QRect(20, 20, 52, 52));
}

}  // namespace tovalo::doriradu::ui
