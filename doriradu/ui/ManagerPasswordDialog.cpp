/*
 * Asks for a password in two masked boxes and keeps it only when both give the same wire bytes.
 * The OK button runs the checks in turn; the first that fails shows its reason in the note and
 * sends the operator back to a box, with the dialog still open. A password that passes is stored
 * just before the dialog is accepted, so callers read it after acceptance. Skip rejects the dialog
 * and stores nothing.
 */
#include "doriradu/ui/ManagerPasswordDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "common/text/FieldText.h"
#include "common/text/UiText.h"
#include "doriradu/ui/TypedText.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr const char* kPasswordNote =
    "The Tovalo2 Manager logs in to this Doriradu with this password. Type it twice.";

QLineEdit* PasswordBox(QWidget* parent, const char* name, QRect place) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setEchoMode(QLineEdit::Password);
  box->setFont(ArialFont(8.25));
  box->setGeometry(place);
  return box;
}

// Takes the converted wire bytes, not the typed text; a single forbidden byte is enough to refuse
// the password.
bool RecordCanCarry(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char b) { return text::IsForbidden(text::FieldKind::RecordField, b); });
}

}  // namespace

ManagerPasswordDialog::ManagerPasswordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmManagerPassword");
  setWindowTitle("Tovalo2 Manager Password");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(FramedClientSize(4605, 2610));
  MakeWhite(*this);

  DialogLabel(this, "Password", TwipRect(120, 180, 1500, 255));
  first_ = PasswordBox(this, "txtPassword1", TwipRect(1680, 150, 2655, 315));
  DialogLabel(this, "Once more", TwipRect(120, 570, 1500, 255));
  second_ = PasswordBox(this, "txtPassword2", TwipRect(1680, 540, 2655, 315));
  note_ = DialogLabel(this, kPasswordNote, TwipRect(120, 960, 4215, 555));
  note_->setObjectName("lblNote");
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  note_->setStyleSheet("color: #404040");

  skip_ = DialogButton(this, "Skip", "cmdSkip", TwipRect(840, 1620, 1095, 375));
  ok_ = DialogButton(this, "OK", "cmdOK", TwipRect(2520, 1620, 1095, 375));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &ManagerPasswordDialog::Ok);
  connect(skip_, &QPushButton::clicked, this, &QDialog::reject);
}

void ManagerPasswordDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SprinkleBackground(*this, 10, 150);
  CenterForm(*this);
  first_->setFocus();
}

// Selecting the old text lets the next keystroke replace it, which matters because the masked box
// hides what was typed.
void ManagerPasswordDialog::Refuse(const QString& text, QLineEdit* box) {
  note_->setText(text);
  note_->setStyleSheet("color: red");
  box->setFocus();
  box->selectAll();
}

void ManagerPasswordDialog::Ok() {
  const std::string first = text::ToWire(first_->text());
  if (first.empty()) return Refuse("The password cannot be empty.", first_);
  // This looks at the typed text itself, since the byte check below sees only the result of the
  // conversion.
  if (const QString refusal = NotCarriedMessage(first_->text()); !refusal.isEmpty())
    return Refuse(refusal, first_);
  if (!RecordCanCarry(first))
    return Refuse("The password holds a character the Tovalo2 Manager cannot send.", first_);
  // Compared last, so a mismatch is reported only for a first entry that is acceptable; focus then
  // goes to the second box.
  if (first != text::ToWire(second_->text()))
    return Refuse("The two passwords are not the same. Please type them again.", second_);
  password_ = first;
  accept();
}

}  // namespace tovalo::doriradu::ui
