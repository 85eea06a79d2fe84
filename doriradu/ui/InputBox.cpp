/*
 * Runs a one-line text prompt as a modal dialog. The answer starts as the cancel marker and only
 * the OK button replaces it, so the other ways of closing need no code of their own. ShowInputBox
 * builds the box, waits for it and reads the answer.
 */
#include "doriradu/ui/InputBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr int kWidthTwips = 5505, kHeightTwips = 1920;
constexpr int kBandTwips = 120;

}  // namespace

InputBox::InputBox(const QString& prompt, const QString& title, const QString& startText,
                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmInput");
  setWindowTitle(title);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(FramedClientSize(kWidthTwips, kHeightTwips));
  setModal(true);
  MakeWhite(*this);

  prompt_ = new QLabel(prompt, this);
  prompt_->setObjectName("lblPrompt");
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setWordWrap(true);
  prompt_->setFont(ArialFont(8.25));
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt_->setGeometry(TwipRect(120, 120, 3975, 735));

  text_ = new QLineEdit(startText, this);
  text_->setObjectName("txtInput");
  text_->setFont(ArialFont(8.25));
  text_->setGeometry(TwipRect(120, 960, 5175, 315));

  ok_ = DialogButton(this, "OK", "cmdOK", TwipRect(4200, 120, 1095, 345));
  ok_->setDefault(true);
  cancel_ = DialogButton(this, "Cancel", "cmdCancel", TwipRect(4200, 540, 1095, 345));

  // The text is taken before accept() closes the box. An empty box gives an empty string, which is
  // not a cancel.
  connect(ok_, &QPushButton::clicked, this, [this] {
    answer_ = text_->text();
    accept();
  });
  // reject() is also what Esc and the close box end in.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void InputBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SprinkleBackground(*this, 10, 150);
  CenterForm(*this);
  text_->setFocus();
  // With the start text selected, the first key typed replaces it.
  text_->selectAll();
}

void InputBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // A band along the bottom edge, measured up from the current height.
  painter.fillRect(0, height() - Twips(kBandTwips), width(), Twips(kBandTwips), kPaleBlue);
}

QString ShowInputBox(const QString& prompt, const QString& title, const QString& startText,
                     QWidget* parent) {
  // exec() returns once the box has closed, and the answer is read while box still exists.
  InputBox box(prompt, title, startText, parent);
  box.exec();
  return box.answer();
}

}  // namespace tovalo::doriradu::ui
