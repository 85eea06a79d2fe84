#pragma once
// The status band at the foot of the main window: a text drops out, the next one is swept in
// behind a cover carrying the logo character. Tells when it has finished.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace tovalo::client::ui {

class StatusBand : public QWidget {
  Q_OBJECT
 public:
  explicit StatusBand(QWidget* parent = nullptr);
  // Starts the animation with the text; finished runs when the sweep is over.
  void Show(const QString& text, const QColor& colour);
  void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }
  QString text() const;
  bool animating() const { return drop_.isActive() || sweep_.isActive(); }

 private:
  void DropTick();
  void SweepTick();

  QLabel* text_;    // Label1
  QWidget* cover_;  // Picture1 with its logo
  QTimer drop_;     // Timer2
  QTimer sweep_;    // Timer1
  QString nextText_;
  QColor nextColour_;
  std::function<void()> finished_;
};

}  // namespace tovalo::client::ui
