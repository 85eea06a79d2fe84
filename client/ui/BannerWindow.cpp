/*
 * Mirrors the banner model in a strip across the top of one screen and passes mouse clicks back to
 * it. The model counts in twips and the window in pixels, so positions, sizes and clicks are
 * converted on the way. Render matches the labels to the model's banners, while the timer's ticks
 * only move labels that exist. After a click or menu item changes the model, Refresh renders again
 * and restarts the timer, which stops itself once nothing moves.
 */
#include "client/ui/BannerWindow.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "client/core/BannerMenu.h"
#include "client/core/Banners.h"
#include "client/ui/Look.h"
#include "common/platform/Twips.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {

using platform::PixelsToTwips;
using platform::TwipsToPixels;

namespace {

QFont BannerFont() { return ArialFont(9); }

// A banner's caption drawn once into a pixmap: each tick only moves it, it never lays the
// text out again.
class BannerLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // A new colour from ApplyOptions arrives here as a palette change and drops the pixmap, so the
  // next paint draws the caption again. The text isn't watched: Render sets it once, when it makes
  // the label.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
      cache_ = QPixmap();
    QLabel::changeEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is kept in device pixels: a 200 by 15 label at ratio 2 needs 400 by 30. Comparing
    // sizes also catches a resize or a screen with another ratio.
    if (cache_.isNull() || cache_.size() != size() * ratio) {
      cache_ = QPixmap(size() * ratio);
      // With the ratio set, the painter takes logical coordinates, so rect() and the font need no
      // scaling below.
      cache_.setDevicePixelRatio(ratio);
      cache_.fill(Qt::transparent);
      QPainter p(&cache_);
      p.setFont(font());
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    QPainter p(this);
    // The source rectangle is in the pixmap's device pixels, hence the ratio; the target stays
    // logical.
    p.drawPixmap(
        event->rect(), cache_,
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
  }

 private:
  QPixmap cache_;
};

}  // namespace

BannerWindow::BannerWindow(Banners& banners, BannerDialogs& dialogs,
                           std::function<std::string()> acceptedName, const QString& screenName)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      banners_(banners),
      dialogs_(dialogs),
      acceptedName_(std::move(acceptedName)) {
  setObjectName("frmMessage");
  // A message never takes the keyboard from the program the user types in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);

  const QFontMetrics metrics(BannerFont());
  // Must come before ChooseScreen, which hands the row height to the model.
  rowPixels_ = metrics.height();
  ChooseScreen(screenName);
  // The model measures with the font the labels draw in, so a banner's width fits its caption. The
  // metrics are captured by value because the model calls this after the constructor has returned.
  banners_.SetMeasure([metrics](const std::string& text) {
    return PixelsToTwips(metrics.horizontalAdvance(text::FromWire(text)));
  });

  menu_ = new QMenu("Message Menu", this);
  menu_->setObjectName("mnuMessage");
  // Each action runs through Menu, so the window is redrawn whatever the item did to the banners.
  const auto item = [this](const char* name, const char* text, std::function<void()> fn) {
    QAction* action = menu_->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, fn] { Menu(fn); });
  };
  item("mnuRemove", "Remove &Message", [this] { RemoveMessage(banners_); });
  item("mnuRemoveAll", "Remove &All", [this] { RemoveAll(banners_, dialogs_); });
  menu_->addSeparator()->setObjectName("mnuSep2");
  item("mnuDisplayBox", "Display in &Box", [this] { DisplayInBox(banners_, dialogs_); });
  item("mnuReplyBanner", "&Reply", [this] { Reply(banners_, acceptedName_(), dialogs_); });

  timer1_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, &BannerWindow::Tick);
  ApplyOptions(QColor(0, 0, 255), text_, 100);
  Render();
}

void BannerWindow::ChooseScreen(const QString& name) {
  screen_ = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens())
    if (!name.isEmpty() && s->name() == name) screen_ = s;
  // Without a screen a fixed size stands in, here and in Render, so the model still has an area to
  // work with.
  const QRect area = screen_ ? screen_->geometry() : QRect(0, 0, 1024, 768);
  banners_.SetScreen(PixelsToTwips(area.width()), PixelsToTwips(area.height()),
                     PixelsToTwips(rowPixels_));
}

QScreen* BannerWindow::bannerScreen() const { return screen_; }

void BannerWindow::ApplyOptions(const QColor& back, const QColor& text, int speedMs) {
  text_ = text;
  QPalette p = palette();
  p.setColor(QPalette::Window, back);
  setPalette(p);
  // Labels on screen are recoloured here; later ones take text_ when Render makes them.
  for (const auto& [number, label] : labels_) {
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, text_);
    label->setPalette(lp);
  }
  // Keeps the interval within 1 to 200 ms: 0 would fire on every pass of the event loop, and 500
  // becomes 200.
  timer1_.setInterval(std::clamp(speedMs, 1, 200));
}

void BannerWindow::OnBannerAdded() { Refresh(); }

// A removal can bring a waiting banner in, which scrolls like a new one.
void BannerWindow::Refresh() {
  Render();
  // Starting a running timer begins its interval anew, so banners added in quick succession would
  // hold back the next tick.
  if (banners_.Moving() && !timer1_.isActive()) timer1_.start();
}

void BannerWindow::Place(QLabel* label, int left, int top) {
  const QPoint at(TwipsToPixels(left), TwipsToPixels(top));
  // Steps that round to the same pixel cause no move.
  if (label->pos() != at) label->move(at);
}

void BannerWindow::Render() {
  // Labels of banners that are gone.
  for (auto it = labels_.begin(); it != labels_.end();) {
    if (banners_.Find(it->first)) {
      ++it;
      continue;
    }
    delete it->second;
    it = labels_.erase(it);
  }
  const QRect area = screen_ ? screen_->geometry() : QRect(0, 0, 1024, 768);
  const int height = banners_.parked() ? rowPixels_ : TwipsToPixels(banners_.windowHeight());
  setGeometry(area.left() + TwipsToPixels(banners_.windowLeft()), area.top(), area.width(), height);
  for (const Banner& b : banners_.shown()) {
    // A number not seen before gets a null entry in the map, which is what marks the label as
    // still to be made.
    QLabel*& label = labels_[b.number];
    if (!label) {
      label = new BannerLabel(this);
      label->setObjectName(QString("Label1_%1").arg(b.number));
      label->setTextFormat(Qt::PlainText);                    // a sender's text is never markup
      label->setAttribute(Qt::WA_TransparentForMouseEvents);  // the window hit-tests the rows
      label->setFont(BannerFont());
      QPalette lp = label->palette();
      lp.setColor(QPalette::WindowText, text_);
      label->setPalette(lp);
      label->setText(text::FromWire(b.shown));
      label->resize(TwipsToPixels(b.width), rowPixels_);
      label->show();
    }
    Place(label, b.left, b.top);
  }
  if (!isVisible()) show();
  raise();
}

void BannerWindow::Tick() {
  if (!banners_.Tick()) {
    timer1_.stop();  // everything at rest: nothing to move until the next banner
    return;
  }
  for (const Banner& b : banners_.shown())
    if (QLabel* label = labels_[b.number]) Place(label, b.left, b.top);
}

std::vector<QLabel*> BannerWindow::lines() const {
  std::vector<QLabel*> out;
  for (const auto& [number, label] : labels_) out.push_back(label);
  return out;
}

void BannerWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const Banner* b = banners_.At(PixelsToTwips(at.x()), PixelsToTwips(at.y()));
  if (event->button() == Qt::LeftButton) {
    if (b) {
      banners_.Remove(b->number);
      Refresh();
    }
    return;
  }
  if (event->button() != Qt::RightButton) return;
  // Set before the menu opens, since the chosen item runs later and needs to know its banner. A
  // click beside the banners leaves the earlier index and still opens the menu.
  if (b) banners_.messageIndex = b->number;
  const QSize size = menu_->sizeHint();
  // Centres the menu on the pointer: one of 120 by 90 starts 60 left of it and 45 above. popup
  // returns at once, without waiting for a choice.
  menu_->popup(event->globalPosition().toPoint() - QPoint(size.width() / 2, size.height() / 2));
}

// The item may open a modal box; the banners are looked up again after it.
void BannerWindow::Menu(const std::function<void()>& item) {
  item();
  Refresh();
}

}  // namespace tovalo::client::ui
