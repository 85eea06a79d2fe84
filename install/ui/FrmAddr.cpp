#include "install/ui/FrmAddr.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/platform/SettingsStore.h"
#include "install/core/AddressCheck.h"
#include "install/ui/CenterForm.h"

namespace tovalo::install::ui {

FrmAddr::FrmAddr(std::function<void()> beep, QWidget* parent)
    : QDialog(parent), beep_(std::move(beep)) {
  setObjectName("frmAddr");
  setWindowTitle("Doriradu location");
  auto* layout = new QGridLayout(this);
  addressEdit = new QLineEdit(this);
  addressEdit->setObjectName("Address");
  portEdit = new QLineEdit("5124", this);
  portEdit->setObjectName("Port");
  portEdit->setMaxLength(10);
  // A new installation connects over TLS: the Doriradu's TLS port, which only the office
  // knows when it is not the default one.
  tlsPortEdit = new QLineEdit(QString::number(platform::kDefaultServerTlsPort), this);
  tlsPortEdit->setObjectName("TlsPort");
  tlsPortEdit->setMaxLength(10);
  auto* hint = new QLabel(
      "You will find the Doriradu address and port information at the bottom right of the "
      "Doriradu window under 'Using:'",
      this);
  hint->setWordWrap(true);
  ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  layout->addWidget(new QLabel("Doriradu Address", this), 0, 0);
  layout->addWidget(addressEdit, 0, 1);
  layout->addWidget(new QLabel("Port", this), 1, 0);
  layout->addWidget(portEdit, 1, 1);
  layout->addWidget(new QLabel("TLS port", this), 2, 0);
  layout->addWidget(tlsPortEdit, 2, 1);
  layout->addWidget(hint, 3, 0, 1, 2);
  layout->addWidget(ok, 4, 1, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &FrmAddr::OnOk);
  resize(420, sizeHint().height());
  CenterForm(*this);
}

void FrmAddr::OnOk() {
  const AddressCheck check =
      CheckAddress(addressEdit->text().toStdString(), portEdit->text().toStdString());
  if (check.fault == AddressCheck::Fault::Address) {
    addressEdit->setFocus();
    if (beep_) beep_();
    return;
  }
  address_ = QString::fromStdString(check.address);
  if (check.fault == AddressCheck::Fault::Port) {
    portEdit->setFocus();
    portEdit->selectAll();
    if (beep_) beep_();
    return;
  }
  const auto tlsPort = NormalisePort(tlsPortEdit->text().toStdString());
  if (!tlsPort) {
    tlsPortEdit->setFocus();
    tlsPortEdit->selectAll();
    if (beep_) beep_();
    return;
  }
  port_ = QString::fromStdString(check.port);
  portEdit->setText(*port_);
  tlsPort_ = QString::fromStdString(*tlsPort);
  tlsPortEdit->setText(*tlsPort_);
  accept();
}

}  // namespace tovalo::install::ui
