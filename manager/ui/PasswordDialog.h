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
  PasswordDialog(Dialogs::PasswordCheck check, Show show, QWidget* parent = nullptr);
  // The same look for a user's password: no old password; empty clears it.
  static PasswordDialog* ForUser(const QString& login, Dialogs::PasswordCheck check, Show show,
                                 QWidget* parent = nullptr);

 private:
  void OnOk();

  Dialogs::PasswordCheck check_;
  Show show_;
  QLineEdit* txtOld_;
  QLineEdit* txtNew_;
  QLineEdit* txtConfirm_;
};

}  // namespace tovalo::manager::ui
