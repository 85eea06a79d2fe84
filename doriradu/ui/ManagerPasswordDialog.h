#pragma once
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovalo::doriradu::ui {

// Asks for the manager password twice. OK closes only when both boxes hold the same
// password that a record can carry; Skip closes without one.
class ManagerPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ManagerPasswordDialog(QWidget* parent = nullptr);

  // The password (Windows-1252 bytes) once OK closed the dialog.
  const std::string& password() const { return password_; }

  QLineEdit* passwordBox(int which) const { return which == 1 ? first_ : second_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* skipButton() const { return skip_; }
  QLabel* note() const { return note_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Ok();
  void Refuse(const QString& text, QLineEdit* box);

  QLineEdit* first_;
  QLineEdit* second_;
  QLabel* note_;
  QPushButton* ok_;
  QPushButton* skip_;
  std::string password_;
};

// The log line after the operator skipped the question.
inline constexpr const char* kNoManagerPasswordNote =
    "No manager password is set, so the Tovalo2 Manager cannot log in. Set one with the "
    "Password button of this window, or with tovalo2-doriradu --set-manager-password";

}  // namespace tovalo::doriradu::ui
