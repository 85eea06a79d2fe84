/*
 * Builds the options panel and keeps what the user picks in the widgets themselves: Load writes
 * banner options into them and Chosen reads them back, with no second copy held. A press on a
 * swatch goes through eventFilter to OpenPicker, and the picker's signals set currentPopUp_, which
 * tells Preview and Choose which swatch the one shared palette is serving. Every colour change
 * passes through SetSwatchColour, so the swatch and the moving sample agree. The slider's value is
 * the sample timer's interval, and RunSample starts and stops that timer. AttachPalette has to run
 * before the palette's colours can reach the panel.
 */
#include "client/ui/OptionsPanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include "client/core/SampleTicker.h"
#include "client/ui/ColourPalette.h"
#include "client/ui/Look.h"
#include "common/platform/Twips.h"
#include "popup/PopUp.h"

namespace tovalo::client::ui {
namespace {

constexpr int kPickerLeft = 1680;  // twips
constexpr int kPickerWidth = 900;
constexpr int kSampleLeft = 3120;
constexpr int kSampleWidth = 3300;
constexpr int kButtonsLeft = 6660;
constexpr int kFrameInset = 10;  // the right and bottom lines lie this far inside

// Packs a colour with red in the lowest byte, then green, then blue. Red 255, green 128, blue 0
// gives 255 + 256 * 128 = 33023. The alpha part is dropped.
std::uint32_t ColourValue(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) +
         256u * static_cast<std::uint32_t>(colour.green()) +
         65536u * static_cast<std::uint32_t>(colour.blue());
}

void Fill(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = widget.palette();
  p.setColor(role, colour);
  widget.setPalette(p);
}

template <typename W>
W* Placed(W* widget, const QString& name, const QRect& twips) {
  widget->setObjectName(name);
  // Size and typeface are replaced; only the boldness the widget already had is carried over.
  widget->setFont(ArialFont(8.25, widget->font().bold()));
  widget->setGeometry(TwipRect(twips.x(), twips.y(), twips.width(), twips.height()));
  return widget;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& caption, const QRect& twips) {
  auto* label = Placed(new QLabel(caption, parent), name, twips);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip, const QRect& twips) {
  auto* button = Placed(new QPushButton(caption, parent), name, twips);
  button->setToolTip(tip);
  return button;
}

}  // namespace

ColourFrame::ColourFrame(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColourFrame::setBorderColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void ColourFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  // QRect's bottom() and right() name the last row and column inside, hence the + 1. With a height
  // of 100 and a thickness of 3, bottom() is 99 and the lower strip starts at 97, covering rows 97
  // to 99.
  painter.fillRect(r.x(), r.y(), r.width(), kThickness, colour_);
  painter.fillRect(r.x(), r.bottom() - kThickness + 1, r.width(), kThickness, colour_);
  painter.fillRect(r.x(), r.y(), kThickness, r.height(), colour_);
  painter.fillRect(r.right() - kThickness + 1, r.y(), kThickness, r.height(), colour_);
}

OptionsPanel::OptionsPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("HostBox");
  setFrameStyle(QFrame::NoFrame);
  setFixedHeight(Twips(kHeightTwips));
  setAutoFillBackground(true);
  Fill(*this, QPalette::Window, ToColor(CurrentAppearance().back));

  QLabel* title = Label(this, "Label9", "Message Options", QRect(120, 60, 2700, 255));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  BuildColourRow(0, "Background colour", 450);
  BuildColourRow(1, "Text colour", 900);

  check1_ = Placed(new QCheckBox("Beep", this), "Check1", QRect(120, 1380, 1500, 285));
  check1_->setToolTip("Turn the message beep on or off");

  hScroll1_ = Placed(new QScrollBar(Qt::Horizontal, this), "HScroll1",
                     QRect(kSampleLeft, 450, kSampleWidth, 255));
  hScroll1_->setRange(kMinBannerSpeed, kMaxBannerSpeed);
  hScroll1_->setSingleStep(10);
  hScroll1_->setPageStep(50);
  // One arrow step changes the timer's interval by 10 ms and one page step by 50 ms, within the
  // range. A larger value means a longer wait between ticks, so right is slower.
  hScroll1_->setTracking(true);  // the sample follows while dragging, too
  connect(hScroll1_, &QScrollBar::valueChanged, this,
          [this](int value) { timer4_.setInterval(value); });
  Label(this, "Label14", "< Faster", QRect(kSampleLeft, 720, 1200, 255));
  // Right-aligned with the slider: 3120 + 3300 - 1200 = 5220, and with its width of 1200 the label
  // ends at 6420, where the slider ends.
  QLabel* slower =
      Label(this, "Label17", "Slower >", QRect(kSampleLeft + kSampleWidth - 1200, 720, 1200, 255));
  slower->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  picture5_ = Placed(new QWidget(this), "Picture5", QRect(kSampleLeft, 1080, kSampleWidth, 480));
  picture5_->setAutoFillBackground(true);
  // A child of the sample box, so the text is clipped at the box's edges as it moves through.
  label15_ = new QLabel(kSampleText, picture5_);
  label15_->setObjectName("Label15");
  label15_->setTextFormat(Qt::PlainText);
  label15_->setFont(ArialFont(9));
  label15_->adjustSize();
  timer4_.setInterval(kSampleTickMs);
  connect(&timer4_, &QTimer::timeout, this, &OptionsPanel::SampleTick);

  command6_ = Button(this, "Command6", "Doriradu Settings",
                     "Edit the Server settings. (For advanced users only)",
                     QRect(kButtonsLeft, 300, 2160, 405));
  command7_ = Button(this, "Command7", "Apply", "Save your current options",
                     QRect(kButtonsLeft, 840, 1020, 405));
  command9_ = Button(this, "Command9", "Cancel", "Cancel the Options menu",
                     QRect(kButtonsLeft + 1140, 840, 1020, 405));
  connect(command6_, &QPushButton::clicked, this, &OptionsPanel::settingsClicked);
  connect(command7_, &QPushButton::clicked, this, &OptionsPanel::applyClicked);
  connect(command9_, &QPushButton::clicked, this, &OptionsPanel::cancelClicked);
  command10_ = Button(this, "Command10", "Change Password\u2026", "Change your Tovalo2 password",
                      QRect(kButtonsLeft, 1380, 2160, 405));
  connect(command10_, &QPushButton::clicked, this, &OptionsPanel::changePasswordClicked);

  // Must come after all the widgets are built, since Load writes to the swatches, the sample, the
  // check box and the slider. It also sets the timer's interval from the slider.
  Load(BannerOptions{}, true);
  hide();
}

void OptionsPanel::BuildColourRow(int index, const QString& caption, int top) {
  const auto i = static_cast<std::size_t>(index);
  Label(this, index == 0 ? "Label12" : "Label13", caption, QRect(120, top + 30, 1500, 255));
  // Frame, picker and swatch are siblings, and later ones lie on top: the frame shows only where
  // it sticks out around the picker, and the swatch covers the picker's text part.
  auto* frame = new ColourFrame(this);
  frame->setObjectName("shpColour");
  frame->hide();
  auto* picker = new popup::PopUp(this);
  picker->setObjectName("PopUp1");
  picker->setToolTip("Select a colour");
  picker->setGeometry(Twips(kPickerLeft), Twips(top), Twips(kPickerWidth), popup::PopUp::kHeight);
  // The swatch lies over the picker's text part; its arrow stays free.
  const int arrow = picker->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, picker);
  const QRect strip = picker->geometry();
  auto* swatch = new QWidget(this);
  swatch->setObjectName("txtColour");
  swatch->setAutoFillBackground(true);
  swatch->setCursor(Qt::PointingHandCursor);
  // Two pixels are left free on each side besides the arrow. A picker 60 pixels wide with a
  // 17-pixel arrow gets a swatch of 60 - 17 - 4 = 39 pixels.
  swatch->setGeometry(strip.x() + 2, strip.y() + 2, strip.width() - arrow - 4, strip.height() - 4);
  swatch->installEventFilter(this);
  frame->setGeometry(strip.adjusted(-ColourFrame::kThickness, -ColourFrame::kThickness,
                                    ColourFrame::kThickness, ColourFrame::kThickness));
  swatch->raise();
  connect(picker, &popup::PopUp::BeforePopUp, this, [this, index] { BeforePopUp(index); });
  // The index is cleared only if it is still this picker's. When the other picker has opened
  // before this one reports its close, its index must stay, or its palette clicks would be
  // ignored.
  connect(picker, &popup::PopUp::AfterPopUp, this, [this, index] {
    shpColour_[static_cast<std::size_t>(index)]->hide();
    if (currentPopUp_ == index) currentPopUp_ = -1;
  });
  txtColour_[i] = swatch;
  popUp1_[i] = picker;
  shpColour_[i] = frame;
}

// Both pickers share one palette. Its size is read here, in pixels, and handed on in twips, so a
// later resize is not followed. Call this once: each call adds another pair of connections.
void OptionsPanel::AttachPalette(ColourPalette* picture4) {
  for (popup::PopUp* picker : popUp1_) {
    picker->setCtrlName(picture4->objectName());
    picker->setPopWidth(platform::PixelsToTwips(picture4->width()));
    picker->setPopHeight(platform::PixelsToTwips(picture4->height()));
  }
  connect(picture4, &ColourPalette::colourHovered, this, &OptionsPanel::Preview);
  connect(picture4, &ColourPalette::colourPressed, this, &OptionsPanel::Choose);
}

void OptionsPanel::Load(const BannerOptions& options, bool globalBeep) {
  SetSwatchColour(0, ToColor(options.backColour));
  SetSwatchColour(1, ToColor(options.textColour));
  check1_->setChecked(options.beepOn);
  check1_->setEnabled(globalBeep);
  hScroll1_->setValue(options.speed);
  // setValue emits nothing when the value stays the same, so the interval is set here as well.
  // Reading the slider instead of options.speed gives the value after clamping to the range. A
  // stopped timer stays stopped.
  timer4_.setInterval(hScroll1_->value());
}

BannerOptions OptionsPanel::Chosen() const {
  BannerOptions o;
  o.backColour = ColourValue(swatchColour(0));
  o.textColour = ColourValue(swatchColour(1));
  o.beepOn = check1_->isChecked();
  o.speed = hScroll1_->value();
  return o;
}

QColor OptionsPanel::swatchColour(int index) const {
  // The palette's Window role is where a swatch's colour is stored, not just how it is drawn.
  return swatch(index)->palette().color(QPalette::Window);
}

// Swatch 0 is the sample's background, swatch 1 its text.
void OptionsPanel::SetSwatchColour(int index, const QColor& colour) {
  Fill(*swatch(index), QPalette::Window, colour);
  if (index == 0)
    Fill(*picture5_, QPalette::Window, colour);
  else
    Fill(*label15_, QPalette::WindowText, colour);
}

void OptionsPanel::OpenPicker(int index) {
  try {
    // The picker's BeforePopUp signal leads to the handler below, which records the index and
    // shows the frame. Errors other than PopUpError pass on to the caller.
    picker(index)->ShowPopUp();
  } catch (const popup::PopUpError&) {
    // No palette to show: the empty pop-up goes again.
    picker(index)->ClosePopUp();
  }
}

void OptionsPanel::BeforePopUp(int index) {
  currentPopUp_ = index;
  // The frame starts in the swatch's present colour, set before it is shown, so the last preview's
  // colour does not appear first.
  frame(index)->setBorderColour(swatchColour(index));
  frame(index)->show();
}

void OptionsPanel::Preview(const QColor& colour) {
  // With no picker open the index is -1, which must not reach the arrays. The preview colours the
  // frame alone, so closing without a choice leaves the swatch and Chosen as they were.
  if (currentPopUp_ < 0) return;
  frame(currentPopUp_)->setBorderColour(colour);
}

void OptionsPanel::Choose(const QColor& colour) {
  if (currentPopUp_ < 0) return;
  // Copied because closing the pop-up can set currentPopUp_ back to -1 through the AfterPopUp
  // handler; both steps below work on the same picker.
  const int index = currentPopUp_;
  SetSwatchColour(index, colour);
  picker(index)->ClosePopUp();
}

void OptionsPanel::RunSample(bool run) {
  if (run) {
    // Starting a running timer would begin its interval anew, so repeated calls could hold back
    // the next tick. Stopping keeps sampleLeft_, and the text goes on from where it stood.
    if (!timer4_.isActive()) timer4_.start();
  } else {
    timer4_.stop();
  }
}

void OptionsPanel::SampleTick() {
  label15_->adjustSize();  // the skin's font may have changed its width
  // The position is kept in twips and turned into pixels only for the move, so rounding does not
  // add up from tick to tick.
  sampleLeft_ = NextSampleLeft(sampleLeft_, platform::PixelsToTwips(label15_->width()),
                               platform::PixelsToTwips(picture5_->width()));
  ShowSample();
}

void OptionsPanel::ShowSample() {
  // Centred vertically: a box 32 pixels high and a text of 14 give a top of 9.
  label15_->move(Twips(sampleLeft_), (picture5_->height() - label15_->height()) / 2);
}

bool OptionsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < 2; ++i) {
      if (watched == swatch(i)) {
        OpenPicker(i);
        // The press is used up here, whichever mouse button it was, and does not go on to the
        // swatch or the panel.
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

// Line1 to Line4: a grey frame along the four edges.
void OptionsPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(128, 128, 128));
  // Pixel columns run from 0 to width() - 1, so a line at width() would fall outside. At 15 twips
  // to the pixel, a width of 400 is 6000 twips; less 10 that is 5990, or about 399.3 pixels.
  const int right = Twips(platform::PixelsToTwips(width()) - kFrameInset);
  const int bottom = Twips(platform::PixelsToTwips(height()) - kFrameInset);
  painter.drawLine(0, 0, right, 0);
  painter.drawLine(0, 0, 0, bottom);
  painter.drawLine(right, 0, right, bottom);
  painter.drawLine(0, bottom, right, bottom);
}

}  // namespace tovalo::client::ui
