#pragma once
// The dialogs of start-up and reconnection: frmLogin, frmOptions, frmConnect.
#include <QDeadlineTimer>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "client/ui/MessageBox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovalo::platform {
class SettingsStore;
}

namespace tovalo::client::ui {

// frmLogin: the login name, saved for next time when ticked. When the Doriradu asks for a
// password, the dialog also shows its reason and a password box (stars).
class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(platform::SettingsStore& store, const QString& savedName, QWidget* parent = nullptr);
  // The Doriradu's reason and the password box.
  void AskPassword(const QString& reason);
  // The name OK stored; empty optional when the dialog was closed otherwise.
  bool confirmed() const { return confirmed_; }
  QString name() const { return name_; }
  QString password() const { return password_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QCheckBox* saveBox() const { return saveBox_; }
  QLineEdit* passwordBox() const { return passwordBox_; }
  QLabel* reason() const { return reason_; }
  // Why OK was refused (a name or password Windows-1252 cannot carry); empty while nothing is
  // wrong.
  QLabel* problem() const { return problem_; }
  void Ok();

 private:
  platform::SettingsStore& store_;
  QLineEdit* nameBox_;
  QCheckBox* saveBox_;
  QPushButton* ok_;
  QLabel* reason_;
  QLabel* passwordLabel_;
  QLineEdit* passwordBox_;
  QLabel* problem_;
  bool confirmed_ = false;
  QString name_, password_;
};

// Options' "Change Password…": the old password, the new one and its confirmation, in stars.
class ChangePasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ChangePasswordDialog(QWidget* parent = nullptr);
  // OK: the boxes agree and hold only characters the wire carries.
  void Ok();
  QString oldPassword() const;
  QString newPassword() const;
  QLineEdit* oldBox() const { return oldBox_; }
  QLineEdit* newBox() const { return newBox_; }
  QLineEdit* confirmBox() const { return confirmBox_; }
  QLabel* problem() const { return problem_; }

 private:
  QLineEdit* oldBox_;
  QLineEdit* newBox_;
  QLineEdit* confirmBox_;
  QLabel* problem_;
};

// frmOptions: the Doriradu's address. "##port" in the name box reveals the port box and,
// beside it, "Encrypted connection", which switches the port box to the stored port of
// that kind of connection.
class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    MessageBoxFn ask;                                          // the message boxes
    std::function<void()> closeIfInError;                      // OK outside editing mode
    std::function<void(const QString&, std::uint16_t)> apply;  // the new address
    std::function<void(bool)> applyTls;                        // encrypted or not, before apply
  };
  OptionsDialog(platform::SettingsStore& store, const QString& serverName, std::uint16_t port,
                bool editing, Hooks hooks, QWidget* parent = nullptr);

  void Ok();
  QLineEdit* nameBox() const { return nameBox_; }
  QLineEdit* portBox() const { return portBox_; }
  QLabel* portLabel() const { return portLabel_; }
  QCheckBox* tlsBox() const { return tlsBox_; }
  QLabel* problem() const { return problem_; }
  bool saved() const { return saved_; }

 private:
  platform::SettingsStore& store_;
  QString serverName_;
  bool editing_;
  Hooks hooks_;
  QLineEdit* nameBox_;
  QLineEdit* portBox_;
  QLabel* portLabel_;
  QCheckBox* tlsBox_;
  QLabel* problem_;
  bool saved_ = false;
};

inline constexpr char kReplacedText[] =
    "Tovalo2 was started for this user elsewhere on this computer. Click Connect to use it "
    "here instead.";

// frmConnect: the reconnect dialog, with the time of the next automatic try. It is not
// topmost: it comes to the front when it opens, and other programs may then cover it.
class ConnectDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ConnectDialog(QWidget* parent = nullptr);
  // Milliseconds to the next automatic try; negative: none planned.
  void ShowNextTry(std::int64_t ms);
  // No automatic try: this user's client elsewhere on this computer has the connection.
  void ShowReplaced();
  void reject() override;  // Escape and the close box act as Exit
  QLabel* nextTry() const { return nextTry_; }

 signals:
  void connectClicked();
  void optionsClicked();
  void exitClicked();

 private:
  void ShowRemaining();

  QLabel* nextTry_;
  QDeadlineTimer nextTryAt_;
  bool tryPlanned_ = false;
  bool replaced_ = false;
  QTimer countdown_;
};

}  // namespace tovalo::client::ui
