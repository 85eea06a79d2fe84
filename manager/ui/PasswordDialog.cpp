/*
 * Asks for a new password and stays open until the check passes or the user cancels. The
 * constructor builds three starred boxes, and ForUser() adapts the finished dialog to set a user's
 * password without the old one. OK runs OnOk(), which first stops at text the wire cannot carry,
 * then passes the converted texts to the check callback; its answer closes the dialog or names the
 * box to correct.
 */
#include "manager/ui/PasswordDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/text/UiText.h"
#include "manager/ui/Look.h"

namespace tovalo::manager::ui {
namespace {

QLineEdit* MakePasswordBox(QWidget* parent, const QString& name, const QString& label, int top) {
  auto* caption = new QLabel(label, parent);
  // The caption sits 2 pixels lower than its box, to line up with the text inside it.
  caption->setGeometry(10, top + 2, 130, 20);
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  ShowStars(box);
  box->setGeometry(145, top, 150, 22);
  return box;
}

}  // namespace

PasswordDialog::PasswordDialog(Dialogs::PasswordCheck check, Show show, QWidget* parent,
                               ShowText showText)
    : QDialog(parent),
      check_(std::move(check)),
      show_(std::move(show)),
      showText_(std::move(showText)) {
  // The fallback is made here because its message box needs this dialog as its parent.
  if (!showText_)
    showText_ = [this](const QString& text) {
      ShowMessageBox(this, MessageIcon::Critical, QString::fromLatin1(kProgramTitle), text);
    };
  setObjectName("frmPassword");
  setWindowTitle("Change Password");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(SansFont(8.25));
  setFixedSize(305, 140);
  txtOld_ = MakePasswordBox(this, "txtOldPassword", "Old password", 10);
  txtNew_ = MakePasswordBox(this, "txtNewPassword", "New password", 40);
  txtConfirm_ = MakePasswordBox(this, "txtConfirmPassword", "Confirm new password", 70);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setGeometry(135, 105, 75, 25);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);  // Esc rejects a QDialog
  cancel->setObjectName("cmdCancel");
  cancel->setGeometry(220, 105, 75, 25);
  connect(ok, &QPushButton::clicked, this, &PasswordDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog is created with new, so without a parent the caller has to delete it.
PasswordDialog* PasswordDialog::ForUser(const QString& login, Dialogs::PasswordCheck check,
                                        Show show, QWidget* parent) {
  auto* dialog = new PasswordDialog(std::move(check), std::move(show), parent);
  dialog->setWindowTitle("Set Password - " + login);
  dialog->txtOld_->hide();
  // The captions have no object names, so this one is found by its text, which must match the
  // constructor's.
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->text() == "Old password") label->hide();
  auto* note = new QLabel("An empty password clears it.", dialog);
  note->setObjectName("lblClears");
  note->setGeometry(10, 12, 285, 20);
  return dialog;
}

void PasswordDialog::OnOk() {
  for (QLineEdit* box : {txtOld_, txtNew_, txtConfirm_}) {
    const QString message = text::NotCarriedMessage(box->text());
    if (message.isEmpty()) continue;
    showText_(message);
    box->selectAll();
    box->setFocus();
    return;
  }
  // In the form made by ForUser() the old box is hidden and stays empty, so the check gets an
  // empty first argument.
  const auto refusal = check_(text::ToWire(txtOld_->text()), text::ToWire(txtNew_->text()),
                              text::ToWire(txtConfirm_->text()));
  if (!refusal) {
    accept();
    return;
  }
  show_(refusal->message);
  // A refusal about the confirmation also leads back to the new password.
  QLineEdit* box = refusal->select == PasswordBox::Old ? txtOld_ : txtNew_;
  box->selectAll();
  box->setFocus();
}

}  // namespace tovalo::manager::ui
