#pragma once
// frmTime, "Delayed message": a time box and a date box, OK (default), "Send to me" and
// Cancel. The decisions are TimeForm's; the dialog shows them.
#include <QDialog>

#include "client/core/TimeForm.h"

class QLineEdit;
class QPushButton;

namespace tovalo::client::ui {

class TimeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TimeDialog(const TimeRequest& request, QWidget* parent = nullptr);

  TimeAnswer answer() const { return answer_; }
  // Cancel, Escape and the window's close box.
  void reject() override;

  QLineEdit* timeBox() const { return time_; }
  QLineEdit* dateBox() const { return date_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* sendToMeButton() const { return sendToMe_; }
  QPushButton* cancelButton() const { return cancel_; }

  // The light red of a box left with a text it does not accept.
  static QColor RefusedColour() { return QColor(255, 192, 192); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(TimeButton button);
  void UpdateButtons();
  void ColourBox(QLineEdit* box, bool accepted);

  TimeForm form_;
  TimeAnswer answer_;
  QLineEdit* time_;
  QLineEdit* date_;
  QPushButton* ok_;
  QPushButton* sendToMe_;
  QPushButton* cancel_;
  QPalette normal_;
};

// The real dialog, modal over the given window.
AskTimeFn RealTimeDialog(QWidget* over);

}  // namespace tovalo::client::ui
