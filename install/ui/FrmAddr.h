#pragma once
#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tovalo::install::ui {

// "Doriradu location": the Doriradu's address, its port and its TLS port (both shown under
// "Using:" in the Doriradu's window). "OK" refuses an empty address or a port that is no
// number from 1 to 32767, moving the focus there and beeping.
class FrmAddr : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAddr(std::function<void()> beep, QWidget* parent = nullptr);

  // What the window returns: an address once an "OK" took it (even if its port was then
  // refused), a port only when "OK" closed the window.
  std::optional<QString> address() const { return address_; }
  std::optional<QString> port() const { return port_; }
  std::optional<QString> tlsPort() const { return tlsPort_; }

  QLineEdit* addressBox() const { return addressEdit; }
  QLineEdit* portBox() const { return portEdit; }
  QLineEdit* tlsPortBox() const { return tlsPortEdit; }
  QPushButton* okButton() const { return ok; }

 private:
  void OnOk();

  std::function<void()> beep_;
  QLineEdit* addressEdit;
  QLineEdit* portEdit;
  QLineEdit* tlsPortEdit;
  QPushButton* ok;
  std::optional<QString> address_, port_, tlsPort_;
};

}  // namespace tovalo::install::ui
