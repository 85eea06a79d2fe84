#pragma once
// HostBox: the options panel in the main window's lower part. The banner colours (two
// swatches with their pickers over the palette Picture4), the speed, the beep, a live
// sample, and "Doriradu Settings", "Apply" and "Cancel". Shows what it is given and hands
// back what the user chose; the core decides.
#include <QColor>
#include <QFrame>
#include <QTimer>

#include <array>

#include "client/core/BannerOptions.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace tovalo::popup {
class PopUp;
}

namespace tovalo::client::ui {

class ColourPalette;

// shpColour: a 3-pixel frame around a swatch and its picker, in a colour of its own.
class ColourFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kThickness = 3;
  explicit ColourFrame(QWidget* parent);
  void setBorderColour(const QColor& colour);
  QColor borderColour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

class OptionsPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeightTwips = 1905;  // the part an expanded window adds

  explicit OptionsPanel(QWidget* parent = nullptr);

  // The pickers show this palette (a control of the same window, found by its name).
  void AttachPalette(ColourPalette* picture4);
  // The options to show: swatches, sample, slider, "Beep" (which can be changed only while
  // the Doriradu's beep is on).
  void Load(const BannerOptions& options, bool globalBeep);
  // What the panel shows now.
  BannerOptions Chosen() const;
  // Timer4 runs while the main window is expanded.
  void RunSample(bool run);
  // One tick of Timer4 (the timer's, or a test's).
  void SampleTick();
  // A click on swatch i opens its picker.
  void OpenPicker(int index);

  QWidget* swatch(int index) const { return txtColour_[static_cast<std::size_t>(index)]; }
  QColor swatchColour(int index) const;
  popup::PopUp* picker(int index) const { return popUp1_[static_cast<std::size_t>(index)]; }
  ColourFrame* frame(int index) const { return shpColour_[static_cast<std::size_t>(index)]; }
  int currentPopUp() const { return currentPopUp_; }
  QScrollBar* speed() const { return hScroll1_; }
  QCheckBox* beep() const { return check1_; }
  QWidget* sample() const { return picture5_; }
  QLabel* sampleText() const { return label15_; }
  QTimer& sampleTimer() { return timer4_; }
  int sampleLeft() const { return sampleLeft_; }  // twips
  QPushButton* settingsButton() const { return command6_; }
  QPushButton* applyButton() const { return command7_; }
  QPushButton* cancelButton() const { return command9_; }
  QPushButton* changePasswordButton() const { return command10_; }

 signals:
  void settingsClicked();  // Command6
  void applyClicked();     // Command7
  void cancelClicked();    // Command9
  void changePasswordClicked();  // Command10

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildColourRow(int index, const QString& caption, int top);
  void SetSwatchColour(int index, const QColor& colour);
  void BeforePopUp(int index);
  void Preview(const QColor& colour);
  void Choose(const QColor& colour);
  void ShowSample();

  std::array<QWidget*, 2> txtColour_{};
  std::array<popup::PopUp*, 2> popUp1_{};
  std::array<ColourFrame*, 2> shpColour_{};
  int currentPopUp_ = -1;  // CurrentPopUp: the picker whose pop-up is open
  QScrollBar* hScroll1_;
  QCheckBox* check1_;
  QWidget* picture5_;
  QLabel* label15_;
  QTimer timer4_;
  int sampleLeft_ = 0;
  QPushButton* command6_;
  QPushButton* command7_;
  QPushButton* command9_;
  QPushButton* command10_ = nullptr;
};

}  // namespace tovalo::client::ui
