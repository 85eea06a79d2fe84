/*
 * Shows the main window's questions as modal boxes and dialogs over owner_, and returns the answer
 * once the user has closed them. The checks come from the caller and run inside the dialogs, which
 * hand each refusal back to a small callback here. That callback converts the refusal's wire text
 * to QString and shows it through Message, while the dialog underneath stays open.
 */
#include "manager/ui/Dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

#include <memory>

#include "common/text/UiText.h"
#include "manager/ui/AddNameDialog.h"
#include "manager/ui/PasswordDialog.h"

namespace tovalo::manager::ui {
namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
  }
  // Reached only by a value outside the enumeration.
  return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessageBox(QWidget* owner, MessageIcon icon, const QString& title, const QString& text) {
  QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // names and the Doriradu's texts are never markup
  box.exec();
}

void WindowDialogs::Message(MessageIcon icon, const QString& title, const QString& text) {
  ShowMessageBox(owner_, icon, title, text);
}

bool WindowDialogs::Ask(const QString& title, const QString& question) {
  QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                  owner_);
  box.setTextFormat(Qt::PlainText);
  // Whatever closes the box other than Yes counts as no.
  return box.exec() == QMessageBox::Yes;
}

QString WindowDialogs::Input(const QString& prompt, const QString& title) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner_, title, prompt, QLineEdit::Normal, {}, &ok);
  // OK on an empty box also gives an empty string, so a caller cannot tell it from Cancel.
  return ok ? text : QString();
}

std::optional<AddUserResult> WindowDialogs::AddUser(const AddUserCheck& check) {
  AddNameDialog dialog(
      check,
      [this](const Refusal& refusal) {
        Message(refusal.icon, text::FromWire(refusal.title), text::FromWire(refusal.text));
      },
      owner_);
  // The return code is not needed: the dialog fills its result only when Add succeeds, and the
  // result is copied out before the dialog is destroyed.
  dialog.exec();
  return dialog.result();
}

bool WindowDialogs::SetUserPassword(const QString& login, const PasswordCheck& check) {
  // The unique_ptr destroys the dialog on return; otherwise it would live on as a child of owner_.
  std::unique_ptr<PasswordDialog> dialog(PasswordDialog::ForUser(
      login, check,
      [this](const Refusal& refusal) {
        Message(refusal.icon, text::FromWire(refusal.title), text::FromWire(refusal.text));
      },
      owner_));
  return dialog->exec() == QDialog::Accepted;
}

bool WindowDialogs::ChangePassword(const PasswordCheck& check) {
  PasswordDialog dialog(
      check,
      [this](const Refusal& refusal) {
        Message(refusal.icon, text::FromWire(refusal.title), text::FromWire(refusal.text));
      },
      owner_);
  // A refused entry does not end exec(); the user can correct it or cancel, and only an accepted
  // close gives true.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tovalo::manager::ui
