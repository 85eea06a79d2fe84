/*
 * Builds two fixed-size dialogs entirely in code, one that shows a text and one that asks for a
 * line of text, and runs them as blocking calls. Small helpers set the window flags, the coloured
 * band along the bottom and the buttons, so both dialogs share one look. Each dialog stores its
 * answer in a field before it closes, and the Show function reads that field once exec() has
 * returned. The last layer wraps each Show function in a std::function, so callers can hold the
 * question as a replaceable value.
 */
#include "client/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include "client/ui/Look.h"

namespace tovalo::client::ui {
namespace {

constexpr int kBandHeight = 36;

QWidget* Band(QWidget* parent, const QSize& window) {
  auto* band = new QWidget(parent);
  band->setGeometry(0, window.height() - kBandHeight, window.width(), kBandHeight);
  // A plain child widget lets its parent show through, so without this the palette colour below
  // would not be painted over the logo pattern.
  band->setAutoFillBackground(true);
  QPalette p = band->palette();
  p.setColor(QPalette::Window, kBandBlue);
  band->setPalette(p);
  return band;
}

QPushButton* Button(QWidget* band, const QString& text, const QString& name, int left) {
  auto* button = new QPushButton(text, band);
  button->setObjectName(name);
  button->setFont(ArialFont(8.25));
  button->setGeometry(left, 6, 75, 24);
  return button;
}

void Frame(QDialog& dialog, const QSize& size) {
  // Runs before the dialog is shown, because changing the flags of a visible window hides it.
  dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  dialog.setFixedSize(size);
  dialog.setModal(true);
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(const MessageBoxRequest& request, QWidget* parent)
    : QDialog(parent), yesNo_(request.yesNo) {
  setObjectName("frmMsgBox");
  const QSize size(Twips(5505), Twips(1860));
  Frame(*this, size);
  PaintLogoBackground(*this, 15, 50);
  setWindowTitle(request.caption);

  // Both cases end at the same right edge: 48 + 313 and 8 + 353 are both 361. The icon takes its
  // room from the left of the text.
  const int left = request.icon ? 48 : 8;
  const int width = request.icon ? 313 : 353;
  const QRect area(left, 8, width, size.height() - kBandHeight - 12);

  image_ = new QLabel(this);
  image_->setObjectName("Image1");
  image_->setGeometry(8, 8, 32, 32);
  image_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  image_->setVisible(request.icon);

  // The label and the scrolling text get the same words and the same rectangle. The scrolling flag
  // decides which of the two is visible.
  label_ = new QLabel(this);
  label_->setObjectName("Label1");
  label_->setTextFormat(Qt::PlainText);  // text from the network is never markup
  label_->setText(request.text);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label_->setFont(ArialFont(9));
  // Lets the logo pattern show through behind the words.
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->setGeometry(area);
  label_->setVisible(!request.scrolling);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName("Text1");
  text_->setPlainText(request.text);
  text_->setReadOnly(true);
  text_->setFont(ArialFont(9));
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // QPlainTextEdit has no alignment setter of its own, so the document's default option is copied,
  // changed and put back.
  QTextOption centred = text_->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  text_->document()->setDefaultTextOption(centred);
  text_->setGeometry(area);
  text_->setVisible(request.scrolling);

  // Both bands are built at the same place and one is hidden, so the three buttons exist in either
  // mode.
  QWidget* okBand = Band(this, size);
  okBand->setObjectName("Picture1");
  QPushButton* ok = Button(okBand, "OK", "Command1", (size.width() - 75) / 2);
  QWidget* yesNoBand = Band(this, size);
  yesNoBand->setObjectName("Picture2");
  // Yes ends 10 pixels left of the middle (-85 + 75) and No starts 10 pixels right of it, which
  // leaves a gap of 20.
  QPushButton* yes = Button(yesNoBand, "Yes", "Command2", size.width() / 2 - 85);
  QPushButton* no = Button(yesNoBand, "No", "Command3", size.width() / 2 + 10);
  okBand->setVisible(!request.yesNo);
  yesNoBand->setVisible(request.yesNo);
  (request.yesNo ? yes : ok)->setDefault(true);  // Enter answers it
  (request.yesNo ? yes : ok)->setFocus();
  connect(ok, &QPushButton::clicked, this, [this] { Answer(kAnswerOk); });
  connect(yes, &QPushButton::clicked, this, [this] { Answer(kAnswerYes); });
  connect(no, &QPushButton::clicked, this, [this] { Answer(kAnswerNo); });
  CenterForm(*this);
}

// The answer is stored before done() ends the event loop, so it is ready when exec() returns.
void MessageBoxDialog::Answer(int answer) {
  answer_ = answer;
  done(answer);
}

// Goes through Answer() and not QDialog::reject(), so the dialog's result code is 7 or 1 here and
// not 0.
void MessageBoxDialog::reject() { Answer(yesNo_ ? kAnswerNo : kAnswerOk); }

int ShowMessageBox(const MessageBoxRequest& request, QWidget* parent) {
  MessageBoxDialog box(request, parent);
  box.exec();
  return box.answer();
}

// The box opened this way has no parent window.
MessageBoxFn RealMessageBox() {
  return [](const MessageBoxRequest& request) { return ShowMessageBox(request); };
}

InputBoxDialog::InputBoxDialog(const QString& prompt, const QString& caption,
                               const QString& defaultText, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmInput");
  const QSize size(Twips(5505), Twips(1815));
  Frame(*this, size);
  PaintLogoBackground(*this, 10, 50);
  setWindowTitle(caption);

  auto* label = new QLabel(this);
  label->setObjectName("Label1");
  label->setTextFormat(Qt::PlainText);
  label->setText(prompt);
  label->setWordWrap(true);
  label->setFont(ArialFont(8.25));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setGeometry(8, 6, size.width() - 16, 40);

  text_ = new QLineEdit(defaultText, this);
  text_->setObjectName("Text1");
  // With the band 36 high, the field's top is 64 above the bottom edge and its height is 22, so 6
  // pixels stay free above the band.
  text_->setGeometry(8, size.height() - kBandHeight - 28, size.width() - 16, 22);

  QWidget* band = Band(this, size);
  band->setObjectName("Shape1");
  QPushButton* ok = Button(band, "OK", "Command1", size.width() / 2 - 85);
  QPushButton* cancel = Button(band, "Cancel", "Command2", size.width() / 2 + 10);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    // The answer starts out as kCancelled and is replaced by the field's text when OK is clicked.
    // An empty field gives an empty string, which is distinct from a cancelled box.
    answer_ = text_->text();
    done(QDialog::Accepted);
  });
  connect(cancel, &QPushButton::clicked, this, &InputBoxDialog::reject);
  CenterForm(*this);
}

void InputBoxDialog::reject() {
  answer_ = kCancelled;
  QDialog::reject();
}

// Selects the default text as the box appears, so that typing replaces it at once.
void InputBoxDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  text_->setFocus();
  text_->selectAll();
}

QString ShowInputBox(const QString& prompt, const QString& caption, const QString& defaultText,
                     QWidget* parent) {
  InputBoxDialog box(prompt, caption, defaultText, parent);
  box.exec();
  return box.answer();
}

InputBoxFn RealInputBox() {
  return [](const QString& prompt, const QString& caption, const QString& text) {
    return ShowInputBox(prompt, caption, text);
  };
}

}  // namespace tovalo::client::ui
