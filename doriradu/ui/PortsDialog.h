#pragma once
#include <QDialog>

#include <optional>

#include "doriradu/ui/PortChanger.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovalo::doriradu::ui {

// "Tovalo2 Doriradu Options": the client and manager ports, plain and TLS. Apply hands each
// changed port to the remote-management handler, the manager port first, then the client
// port, the manager TLS port and the client TLS port, and stays open when a port is in use
// or a box holds no port from 1 to 32767.
class PortsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PortsDialog(PortChanger& changer, QWidget* parent = nullptr);

  QLineEdit* clientPortBox() const { return clientPort_; }
  QLineEdit* managerPortBox() const { return managerPort_; }
  QLineEdit* clientTlsPortBox() const { return clientTlsPort_; }
  QLineEdit* managerTlsPortBox() const { return managerTlsPort_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* note() const { return note_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Apply();
  // The box's port, or nothing after showing why it is refused.
  std::optional<std::uint16_t> PortIn(QLineEdit* box, const QString& name);
  // False when the change must stop here (the port is in use).
  bool ChangeIfDifferent(PortKind kind, QLineEdit* box, std::uint16_t port);

  PortChanger& changer_;
  QLineEdit* clientPort_;
  QLineEdit* managerPort_;
  QLineEdit* clientTlsPort_;
  QLineEdit* managerTlsPort_;
  QLabel* note_;
  QPushButton* cancel_;
  QPushButton* apply_;
};

}  // namespace tovalo::doriradu::ui
