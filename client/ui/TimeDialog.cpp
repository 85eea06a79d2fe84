/*
 * Runs a small modal form for a time and a date. The boxes hold the text, and each edit is copied
 * into form_, which decides whether the two confirming buttons are enabled and what a press
 * answers. A successful press stores answer_ and ends the dialog, while cancelling resets answer_
 * first. The caller reads answer() after exec() returns, as the function from RealTimeDialog does.
 */
#include "client/ui/TimeDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "client/ui/Look.h"

namespace tovalo::client::ui {
namespace {

QLabel* Label(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setFont(ArialFont(8.25));
  return label;
}

QPushButton* Button(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  // A push button in a QDialog is auto-default unless told otherwise and would take Enter when
  // focused. Turning that off leaves Enter to the one button made default, OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TimeDialog::TimeDialog(const TimeRequest& request, QWidget* parent)
    : QDialog(parent), form_(request) {
  setObjectName("frmTime");
  setWindowTitle(kTimeFormCaption);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  time_ = new QLineEdit(QString::fromStdString(form_.timeText));
  time_->setObjectName("txtTime");
  date_ = new QLineEdit(QString::fromStdString(form_.dateText));
  date_->setObjectName("txtDate");
  // Taken before either box is coloured; ColourBox starts from this copy for both boxes, so red
  // never carries over.
  normal_ = time_->palette();
  ok_ = Button("OK", "cmdOK");
  ok_->setDefault(true);
  sendToMe_ = Button("Send to me", "cmdSendToMe");
  cancel_ = Button("Cancel", "cmdCancel");

  auto* boxes = new QGridLayout;
  boxes->addWidget(Label("Time", "lblTime"), 0, 0);
  boxes->addWidget(time_, 0, 1);
  boxes->addWidget(Label("(Hh:Mm)", "lblTimeHint"), 0, 2);
  boxes->addWidget(Label("Date", "lblDate"), 1, 0);
  boxes->addWidget(date_, 1, 1);
  boxes->addWidget(Label("(yyyy/mm/dd)", "lblDateHint"), 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(sendToMe_);
  buttons->addWidget(cancel_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(boxes);
  all->addLayout(buttons);

  // Connected after the boxes got their first texts, so those raise no signal here; the
  // UpdateButtons call at the end covers them.
  for (QLineEdit* box : {time_, date_}) {
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, &TimeDialog::UpdateButtons);
  }
  connect(ok_, &QPushButton::clicked, this, [this] { Press(TimeButton::Ok); });
  connect(sendToMe_, &QPushButton::clicked, this, [this] { Press(TimeButton::SendToMe); });
  // Goes to reject() and not to Press, so the button, Escape and the close box share one path.
  connect(cancel_, &QPushButton::clicked, this, &TimeDialog::reject);
  PaintLogoBackground(*this, 10, 50);
  UpdateButtons();
  time_->setFocus();
}

bool TimeDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box == time_ && event->type() == QEvent::FocusIn) {
    // After the click that gave the focus has placed the caret.
    QTimer::singleShot(0, time_, [box = QPointer<QLineEdit>(time_)] {
      if (box) box->selectAll();
    });
  } else if (box && event->type() == QEvent::KeyRelease) {
    UpdateButtons();
  } else if (box && event->type() == QEvent::FocusOut) {
    const std::string text = box->text().toStdString();
    // The colour is judged only as the focus leaves, so a half-typed text does not turn red. A
    // corrected box keeps its red until it is left again.
    ColourBox(box, box == time_ ? TimeForm::TimeAccepted(text) : TimeForm::DateAccepted(text));
  }
  // The base result is passed on, so the box still handles the event itself.
  return QDialog::eventFilter(watched, event);
}

void TimeDialog::UpdateButtons() {
  form_.timeText = time_->text().toStdString();
  form_.dateText = date_->text().toStdString();
  const bool confirmable = form_.CanConfirm();
  ok_->setEnabled(confirmable);
  sendToMe_->setEnabled(confirmable);
}

void TimeDialog::ColourBox(QLineEdit* box, bool accepted) {
  QPalette palette = normal_;
  if (!accepted) palette.setColor(QPalette::Base, RefusedColour());
  box->setPalette(palette);
}

void TimeDialog::Press(TimeButton button) {
  // form_ judges its own copies of the texts, so they are refreshed before it is asked.
  UpdateButtons();
  TimeAnswer answer;
  if (!form_.Press(button, answer)) return;  // not a time yet: the dialog stays open
  answer_ = answer;
  // done() does not go through reject(), which would wipe the answer just stored.
  done(button == TimeButton::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

// The answer is reset to a default TimeAnswer before the dialog closes, so whoever reads it next
// finds nothing left over.
void TimeDialog::reject() {
  answer_ = TimeAnswer{};
  QDialog::reject();
}

AskTimeFn RealTimeDialog(QWidget* over) {
  // The returned function may outlive the window. The QPointer is null by then, and the dialog
  // opens without a parent.
  QPointer<QWidget> parent(over);
  return [parent](const TimeRequest& request) {
    TimeDialog dialog(request, parent);
    dialog.exec();
    return dialog.answer();
  };
}

}  // namespace tovalo::client::ui
