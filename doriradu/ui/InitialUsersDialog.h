#pragma once
#include <QDialog>

#include <array>
#include <functional>
#include <vector>

#include "doriradu/core/DoriraduCore.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovalo::doriradu::ui {

// "Initial Tovalo2 Users": the first two users, asked for on the first start. OK checks
// the entries and closes with the users to add; the close box asks first.
class InitialUsersDialog : public QDialog {
  Q_OBJECT
 public:
  // The close-box question; true closes without adding anyone.
  using CloseQuestion = std::function<bool(QWidget*)>;

  explicit InitialUsersDialog(QWidget* parent = nullptr);

  // The users to add, once OK closed the dialog; empty otherwise.
  const std::vector<InitialUser>& users() const { return users_; }

  QLineEdit* loginBox(int user) const { return logins_.at(user - 1); }
  QLineEdit* aliasBox(int user) const { return aliases_.at(user - 1); }
  QPushButton* okButton() const { return ok_; }
  QLabel* note() const { return note_; }
  void setCloseQuestion(CloseQuestion question) { closeQuestion_ = std::move(question); }

  // The close box and Esc: closes only when the operator confirms.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Ok();
  void ShowNote(const QString& text, bool refusal);

  std::array<QLineEdit*, 2> logins_{};
  std::array<QLineEdit*, 2> aliases_{};
  std::array<bool, 2> aliasTyped_{};
  QLabel* note_;
  QPushButton* ok_;
  std::vector<InitialUser> users_;
  CloseQuestion closeQuestion_;
};

bool AskCloseWithoutUsers(QWidget* parent);

}  // namespace tovalo::doriradu::ui
