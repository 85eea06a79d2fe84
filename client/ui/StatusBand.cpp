/*
 * Draws the status text animation from the state held in stages_. Show and Sweep hand over a text
 * and start the timer; each Tick advances the stages, and Render copies the resulting text, colour
 * and positions to the widgets. The window's width is passed to stages_ before each of these
 * steps. When a sweep ends, the finished callback is run.
 */
#include "client/ui/StatusBand.h"

#include <QLabel>

#include <algorithm>

#include "client/ui/Look.h"
#include "common/platform/Twips.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {

constexpr int kCoverWidth = 4455;
constexpr int kCoverHeight = 375;
constexpr double kLogoPoints = 26;

void Colour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = widget.palette();
  p.setColor(role, colour);
  widget.setPalette(p);
}

QLabel* Logo(const QString& name, QWidget* parent) {
  const Appearance& a = CurrentAppearance();
  auto* logo = new QLabel(text::FromWire(a.logoCharacter), parent);
  logo->setObjectName(name);
  logo->setTextFormat(Qt::PlainText);
  logo->setFont(NamedFont(a.logoFont, kLogoPoints, true));
  logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Colour(*logo, QPalette::WindowText, ToColor(a.statusLogo));
  logo->adjustSize();
  return logo;
}

}  // namespace

StatusBand::StatusBand(QWidget* parent) : QWidget(parent), stages_(kStatusBandHeight, 9000) {
  setObjectName("Picture2");
  const Appearance& a = CurrentAppearance();
  setFixedHeight(Twips(kStatusBandHeight));
  setAutoFillBackground(true);
  Colour(*this, QPalette::Window, ToColor(a.status));

  label4_ = Logo("Label4", this);
  label4_->move(Twips(60), 0);
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  label1_->setTextFormat(Qt::PlainText);
  label1_->setFont(NamedFont(a.fontName, 8.25, true));
  label5_ = Logo("Label5", this);
  // Created after the text and Label5 and raised below, so the cover lies over both and can hide
  // the text until it moves away.
  picture1_ = new QWidget(this);
  picture1_->setObjectName("Picture1");
  picture1_->setAutoFillBackground(true);
  Colour(*picture1_, QPalette::Window, ToColor(a.status));
  picture1_->resize(Twips(kCoverWidth), Twips(kCoverHeight));
  // Cut by the cover's edge; Label5 behind the cover shows the rest of the character.
  label6_ = Logo("Label6", picture1_);
  // The negative left edge puts part of the logo outside its parent, which clips it there.
  label6_->move(-Twips(kStatusLogoGap), 0);
  picture1_->raise();

  timer_.setInterval(kStatusTickMs);
  connect(&timer_, &QTimer::timeout, this, &StatusBand::Tick);
  Render();
}

QString StatusBand::text() const { return label1_->text(); }

QColor StatusBand::textColour() const { return label1_->palette().color(QPalette::WindowText); }

void StatusBand::Show(const std::string& text, bool statusColour) {
  TrackWindowWidth();
  stages_.Show(text, statusColour);
  // On a timer already running this restarts the interval, so a new text gets a full first tick.
  timer_.start();
  Render();
}

void StatusBand::Sweep(const std::string& text, bool statusColour) {
  TrackWindowWidth();
  stages_.Sweep(text, statusColour);
  timer_.start();
  Render();
}

void StatusBand::Tick() {
  TrackWindowWidth();
  const bool free = stages_.Tick();
  if (!stages_.running()) timer_.stop();
  Render();
  // Comes last because the callback may call Show or Sweep, which start the timer again. Stopping
  // the timer after it would freeze the new text, and rendering first lets the callback find the
  // finished picture.
  if (free && finished_) finished_();
}

// The sweep ends past the main window's right edge, whatever its width now.
void StatusBand::TrackWindowWidth() {
  // window() is the top-level window, not the band; its pixels become twips, the unit the stages
  // are fed with.
  stages_.setWindowWidth(platform::PixelsToTwips(window()->width()));
}

void StatusBand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At least as wide as the band, so that a long text too waits hidden behind it.
  picture1_->resize(std::max(Twips(kCoverWidth), width()), Twips(kCoverHeight));
  TrackWindowWidth();
  Render();
}

void StatusBand::Render() {
  const QString caption = text::FromWire(stages_.text());
  // This runs on every tick, so the label's text is set only when it differs.
  if (label1_->text() != caption) label1_->setText(caption);
  Colour(*label1_, QPalette::WindowText,
         stages_.statusColour() ? ToColor(CurrentAppearance().statusText) : QColor(Qt::black));
  // The size must follow the new text, or a longer one would be cut off at the old width.
  label1_->adjustSize();
  label1_->move(Twips(kStatusTextLeft), Twips(stages_.textTop()));
  // Out of the band while no text is being swept in.
  const bool sweeping = stages_.stage() == StatusBandStages::Stage::Sweep;
  picture1_->setVisible(sweeping);
  label5_->setVisible(sweeping);
  picture1_->move(Twips(stages_.coverLeft()), 0);
  label5_->move(Twips(stages_.logoLeft()), 0);
}

}  // namespace tovalo::client::ui
