#include "client/ui/BannerWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "client/ui/Look.h"

namespace tovalo::client::ui {

BannerWindow::BannerWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
  setObjectName("frmMessage");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  scroll_.setInterval(100);
  connect(&scroll_, &QTimer::timeout, this, &BannerWindow::Tick);
  ApplyOptions(back_, text_, 100);
  Park();
}

void BannerWindow::Park() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  setGeometry(area.right() + 1, area.top(), area.width(), kLineHeight);
}

void BannerWindow::ApplyOptions(const QColor& back, const QColor& text, int speedMs) {
  back_ = back;
  text_ = text;
  QPalette p = palette();
  p.setColor(QPalette::Window, back_);
  setPalette(p);
  for (QLabel* line : lines_) line->setStyleSheet(QString("color: %1;").arg(text_.name()));
  scroll_.setInterval(std::clamp(speedMs, 1, 200));
}

void BannerWindow::AddBanner(const QString& text) {
  if (static_cast<int>(lines_.size()) >= kMostLines) {
    delete lines_.front();
    lines_.erase(lines_.begin());
  }
  auto* line = new QLabel(this);
  line->setTextFormat(Qt::PlainText);  // a sender's text is never markup
  line->setText(text);
  line->setFont(ArialFont(10, true));
  line->setStyleSheet(QString("color: %1;").arg(text_.name()));
  line->adjustSize();
  lines_.push_back(line);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  setGeometry(area.left(), area.top(), area.width(), kLineHeight * static_cast<int>(lines_.size()));
  Layout();
  line->move(width(), line->y());
  line->show();
  show();
  raise();
  scroll_.start();
}

void BannerWindow::Layout() {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    lines_[i]->move(lines_[i]->x(), static_cast<int>(i) * kLineHeight);
}

// Every line still coming in moves left until it reaches the left edge.
void BannerWindow::Tick() {
  bool moving = false;
  for (QLabel* line : lines_) {
    if (line->x() <= 4) continue;
    line->move(std::max(4, line->x() - 6), line->y());
    moving = true;
  }
  if (!moving) scroll_.stop();
}

}  // namespace tovalo::client::ui
