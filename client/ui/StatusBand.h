#pragma once
// Picture2, the status band at the foot of the main window: draws the drop and sweep stages
// of the status texts on a 10 ms timer and tells when a text has been swept in.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "client/core/StatusBandStages.h"

class QLabel;

namespace tovalo::client::ui {

class StatusBand : public QWidget {
  Q_OBJECT
 public:
  explicit StatusBand(QWidget* parent = nullptr);
  // The old text drops out, then the new one is swept in; statusColour: the skin's status
  // text colour, else black.
  void Show(const std::string& text, bool statusColour);
  // The text stands behind the cover at once and is swept in (the connection text).
  void Sweep(const std::string& text, bool statusColour);
  // One tick of the running stage (the timer's, or a test's).
  void Tick();
  // Runs when a sweep has ended: the status line is free.
  void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

  QString text() const;
  QColor textColour() const;
  bool animating() const { return stages_.running(); }
  const StatusBandStages& stages() const { return stages_; }
  QTimer& timer() { return timer_; }
  QLabel* label1() const { return label1_; }
  QWidget* cover() const { return picture1_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  void TrackWindowWidth();

  StatusBandStages stages_;
  QLabel* label1_;     // the text
  QLabel* label4_;     // the logo at the band's left end
  QLabel* label5_;     // the logo riding left of the cover
  QWidget* picture1_;  // the cover
  QLabel* label6_;     // the logo on the cover's edge
  QTimer timer_;       // Timer2 in the drop stage, Timer1 in the sweep
  std::function<void()> finished_;
};

}  // namespace tovalo::client::ui
