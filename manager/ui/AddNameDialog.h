#pragma once
#include <QDialog>

#include <functional>
#include <optional>

#include "manager/ui/Dialogs.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tovalo::manager::ui {

// frmAddName, "Add a user": a user name and an alias; the checks are the core's.
class AddNameDialog : public QDialog {
  Q_OBJECT

 public:
  using Show = std::function<void(const Refusal&)>;
  // A message typed text needs as it is (it may name characters the wire cannot carry);
  // empty: a message box over the dialog.
  using ShowText = std::function<void(const QString&)>;
  AddNameDialog(Dialogs::AddUserCheck check, Show show, QWidget* parent = nullptr,
                ShowText showText = {});

  // The user to add once the dialog was closed by Add.
  const std::optional<AddUserResult>& result() const { return result_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnAdd();
  bool Carried(QLineEdit* box);

  Dialogs::AddUserCheck check_;
  Show show_;
  ShowText showText_;
  QLineEdit* txtUserName_;
  QLineEdit* txtAlias_;
  QCheckBox* chkSms_;
  bool aliasTyped_ = false;
  std::optional<AddUserResult> result_;
};

}  // namespace tovalo::manager::ui
