#pragma once
#include <QString>

#include <functional>
#include <optional>

#include "manager/core/AddUserRules.h"
#include "manager/core/ManagerHost.h"
#include "manager/core/PasswordRules.h"

class QWidget;

namespace tovalo::manager::ui {

// The modal questions the main window asks. The real ones are message boxes and dialogs;
// tests answer them without a window.
class Dialogs {
 public:
  using AddUserCheck = std::function<std::optional<Refusal>(AddUserResult&)>;
  using PasswordCheck = std::function<std::optional<PasswordRefusal>(
      const std::string& oldPassword, const std::string& newPassword,
      const std::string& confirmation)>;

  virtual ~Dialogs() = default;
  virtual void Message(MessageIcon icon, const QString& title, const QString& text) = 0;
  // A question with the question icon and Yes and No; true for Yes.
  virtual bool Ask(const QString& title, const QString& question) = 0;
  // The text typed, or "" when the box was cancelled.
  virtual QString Input(const QString& prompt, const QString& title) = 0;
  // frmAddName; nothing when cancelled.
  virtual std::optional<AddUserResult> AddUser(const AddUserCheck& check) = 0;
  // frmPassword; true when it was closed by OK.
  virtual bool ChangePassword(const PasswordCheck& check) = 0;
  // frmPassword for a user's password (no old password); true when closed by OK.
  virtual bool SetUserPassword(const QString& login, const PasswordCheck& check) = 0;
};

// The real dialogs, owned by the main window.
class WindowDialogs : public Dialogs {
 public:
  explicit WindowDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void setOwner(QWidget* owner) { owner_ = owner; }
  void Message(MessageIcon icon, const QString& title, const QString& text) override;
  bool Ask(const QString& title, const QString& question) override;
  QString Input(const QString& prompt, const QString& title) override;
  std::optional<AddUserResult> AddUser(const AddUserCheck& check) override;
  bool ChangePassword(const PasswordCheck& check) override;
  bool SetUserPassword(const QString& login, const PasswordCheck& check) override;

 private:
  QWidget* owner_;
};

// A message box with the icon and an OK button.
void ShowMessageBox(QWidget* owner, MessageIcon icon, const QString& title, const QString& text);

}  // namespace tovalo::manager::ui
