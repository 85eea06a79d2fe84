#pragma once
#include <QDialog>

#include <functional>

#include "manager/ui/Dialogs.h"

class QLineEdit;

namespace tovalo::manager::ui {

// frmPassword, "Change Password": the old password, the new one twice; the checks are the
// core's, which also queues the change.
class PasswordDialog : public QDialog {
  Q_OBJECT

 public:
  using Show = std::function<void(const Refusal&)>;
  // A message typed text needs as it is (it may name characters the wire cannot carry);
  // empty: a message box over the dialog.
  using ShowText = std::function<void(const QString&)>;
  PasswordDialog(Dialogs::PasswordCheck check, Show show, QWidget* parent = nullptr,
                 ShowText showText = {});
  // The same look for a user's password: no old password; empty clears it.
  static PasswordDialog* ForUser(const QString& login, Dialogs::PasswordCheck check, Show show,
                                 QWidget* parent = nullptr);

 private:
  void OnOk();

  Dialogs::PasswordCheck check_;
  Show show_;
  ShowText showText_;
  QLineEdit* txtOld_;
  QLineEdit* txtNew_;
  QLineEdit* txtConfirm_;
};

}  // namespace tovalo::manager::ui
