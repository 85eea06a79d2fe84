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

// frmLogin: the login name, saved for next time when ticked.
class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(platform::SettingsStore& store, const QString& savedName, QWidget* parent = nullptr);
  // The name OK stored; empty optional when the dialog was closed otherwise.
  bool confirmed() const { return confirmed_; }
  QString name() const { return name_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QCheckBox* saveBox() const { return saveBox_; }
  // Why OK was refused (a name Windows-1252 cannot carry); empty while nothing is wrong.
  QLabel* problem() const { return problem_; }

 private:
  void Ok();

  platform::SettingsStore& store_;
  QLineEdit* nameBox_;
  QCheckBox* saveBox_;
  QLabel* problem_;
  bool confirmed_ = false;
  QString name_;
};

// frmOptions: the Doriradu's address. "##port" in the name box reveals the port box.
class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    MessageBoxFn ask;                                          // the message boxes
    std::function<void()> closeIfInError;                      // OK outside editing mode
    std::function<void(const QString&, std::uint16_t)> apply;  // the new address
  };
  OptionsDialog(platform::SettingsStore& store, const QString& serverName, std::uint16_t port,
                bool editing, Hooks hooks, QWidget* parent = nullptr);

  void Ok();
  QLineEdit* nameBox() const { return nameBox_; }
  QLineEdit* portBox() const { return portBox_; }
  QLabel* portLabel() const { return portLabel_; }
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
  QLabel* problem_;
  bool saved_ = false;
};

// frmConnect: the reconnect dialog, with the time of the next automatic try.
class ConnectDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ConnectDialog(QWidget* parent = nullptr);
  // Milliseconds to the next automatic try; negative: none planned.
  void ShowNextTry(std::int64_t ms);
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
  QTimer countdown_;
};

}  // namespace tovalo::client::ui
