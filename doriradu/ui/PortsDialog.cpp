/*
 * Shows four ports in editable boxes and hands the changed ones to a PortChanger. Apply works in
 * two passes: it first parses every box, then submits the ports one by one, skipping those that
 * equal the current value. A bad entry in the first pass or a port in use in the second ends Apply
 * early and leaves the dialog open. The dialog keeps no port values of its own beyond the box
 * texts, and it holds the changer by reference, so the changer must outlive it.
 */
#include "doriradu/ui/PortsDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "doriradu/core/GeneralSettings.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr const char* kPortsNote =
    "These Ports should be changed only if the current setting conflicts with another "
    "application";

// The distance between two port rows: the boxes start at 60, 390, 720 and 1050 twips. The two TLS
// rows push the note and buttons down by 660, so the buttons sit at 1245 + 660 = 1905.
constexpr int kRowTwips = 330;

QLineEdit* PortBox(QWidget* parent, const char* name, std::uint16_t port, QRect place) {
  auto* box = new QLineEdit(QString::number(port), parent);
  box->setObjectName(name);
  box->setAlignment(Qt::AlignRight);
  box->setFont(ArialFont(8.25));
  box->setGeometry(place);
  return box;
}

}  // namespace

PortsDialog::PortsDialog(PortChanger& changer, QWidget* parent)
    : QDialog(parent), changer_(changer) {
  setObjectName("frmOptions");
  setWindowTitle("Tovalo2 Doriradu Options");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Two rows more than the plain ports needed, for the TLS ports.
  setFixedSize(FramedClientSize(4170, 2010 + 2 * kRowTwips));
  MakeWhite(*this);

  DialogLabel(this, "Client port ", TwipRect(240, 90, 1320, 285))->setObjectName("lblClientPort");
  clientPort_ = PortBox(this, "txtClientPort", changer.CurrentPort(PortKind::Client),
                        TwipRect(1560, 60, 975, 285));
  DialogLabel(this, "Manager port ", TwipRect(240, 420, 1320, 285))
      ->setObjectName("lblManagerPort");
  managerPort_ = PortBox(this, "txtManagerPort", changer.CurrentPort(PortKind::Manager),
                         TwipRect(1560, 390, 975, 285));

  // The longer TLS labels start further left, ending where the others end.
  DialogLabel(this, "Client TLS port ", TwipRect(90, 90 + 2 * kRowTwips, 1470, 285))
      ->setObjectName("lblClientTlsPort");
  clientTlsPort_ = PortBox(this, "txtClientTlsPort", changer.CurrentPort(PortKind::ClientTls),
                           TwipRect(1560, 60 + 2 * kRowTwips, 975, 285));
  DialogLabel(this, "Manager TLS port ", TwipRect(90, 90 + 3 * kRowTwips, 1470, 285))
      ->setObjectName("lblManagerTlsPort");
  managerTlsPort_ = PortBox(this, "txtManagerTlsPort", changer.CurrentPort(PortKind::ManagerTls),
                            TwipRect(1560, 60 + 3 * kRowTwips, 975, 285));

  note_ = DialogLabel(this, kPortsNote, TwipRect(90, 705 + 2 * kRowTwips, 3900, 510));
  note_->setFont(ArialFont(7.5));
  note_->setObjectName("lblNote");
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);

  cancel_ = DialogButton(this, "Cancel", "cmdCancel",
                         TwipRect(720, 1245 + 2 * kRowTwips, 1095, 315));
  apply_ = DialogButton(this, "Apply", "cmdApply", TwipRect(2280, 1245 + 2 * kRowTwips, 1095, 315));
  apply_->setDefault(true);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &PortsDialog::Apply);
}

void PortsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SprinkleBackground(*this, 10, 150);
  CenterForm(*this);
}

// The name opens the message, so it has to read as the start of a sentence: "The Client port"
// gives "The Client port must be a whole number from 1 to ...".
std::optional<std::uint16_t> PortsDialog::PortIn(QLineEdit* box, const QString& name) {
  const std::optional<std::uint16_t> port = ParsePort(box->text().toStdString());
  if (port) return port;
  note_->setText(name + " must be a whole number from 1 to " + QString::number(kHighestPort) + ".");
  note_->setStyleSheet("color: red");
  box->setFocus();
  box->selectAll();
  return std::nullopt;
}

// An unchanged port counts as success without reaching the handler. ChangePort answers true for a
// port in use, so its result is inverted here: true means Apply may go on.
bool PortsDialog::ChangeIfDifferent(PortKind kind, QLineEdit* box, std::uint16_t port) {
  if (port == changer_.CurrentPort(kind)) return true;
  const bool inUse = changer_.ChangePort(kind, std::to_string(port));
  box->setFocus();
  return !inUse;
}

void PortsDialog::Apply() {
  // All four boxes are parsed before any change is handed over, so a typo in the last one leaves
  // every port as it was.
  const std::optional<std::uint16_t> client = PortIn(clientPort_, "The Client port");
  if (!client) return;
  const std::optional<std::uint16_t> manager = PortIn(managerPort_, "The Manager port");
  if (!manager) return;
  const std::optional<std::uint16_t> clientTls = PortIn(clientTlsPort_, "The Client TLS port");
  if (!clientTls) return;
  const std::optional<std::uint16_t> managerTls =
      PortIn(managerTlsPort_, "The Manager TLS port");
  if (!managerTls) return;
  // Clears the red refusal of an earlier attempt, which would otherwise stay on view if a port in
  // use keeps the dialog open.
  note_->setText(kPortsNote);
  note_->setStyleSheet({});
  // A stop here does not take back the changes before it: if the client port is in use, a new
  // manager port has already been handed over. On the next Apply, each port is again compared with
  // what the changer then reports.
  if (!ChangeIfDifferent(PortKind::Manager, managerPort_, *manager)) return;
  if (!ChangeIfDifferent(PortKind::Client, clientPort_, *client)) return;
  if (!ChangeIfDifferent(PortKind::ManagerTls, managerTlsPort_, *managerTls)) return;
  if (!ChangeIfDifferent(PortKind::ClientTls, clientTlsPort_, *clientTls)) return;
  accept();
}

}  // namespace tovalo::doriradu::ui
