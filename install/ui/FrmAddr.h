#pragma once
#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tovalo::install::ui {

// "Doriradu location": the Doriradu's address and port. "OK" refuses an empty address or a
// port that is no number from 1 to 32767, moving the focus there and beeping.
class FrmAddr : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAddr(std::function<void()> beep, QWidget* parent = nullptr);

  // What the window returns: an address once an "OK" took it (even if its port was then
  // refused), a port only when "OK" closed the window.
  std::optional<QString> address() const { return address_; }
  std::optional<QString> port() const { return port_; }

  QLineEdit* addressBox() const { return addressEdit; }
  QLineEdit* portBox() const { return portEdit; }
  QPushButton* okButton() const { return ok; }

 private:
  void OnOk();

  std::function<void()> beep_;
  QLineEdit* addressEdit;
  QLineEdit* portEdit;
  QPushButton* ok;
  std::optional<QString> address_, port_;
};

}  // namespace tovalo::install::ui
