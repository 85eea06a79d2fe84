#include "install/ui/FrmInstOpt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "common/platform/SettingsStore.h"
#include "install/core/ProgramNames.h"
#include "install/ui/CenterForm.h"

namespace tovalo::install::ui {
namespace {

QColor ColourOf(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// The picture of a choice: one screen per program it installs.
QIcon ChoicePicture(int screens) {
  QPixmap picture(72, 48);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < screens; ++i) {
    // Each screen sits 20 to the right of and 4 below the one before, so they overlap like a
    // stack: the first starts at (4, 6) and is 30 wide, the second starts at (24, 10) and covers
    // its right edge.
    const QRect screen(4 + i * 20, 6 + i * 4, 30, 22);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0, 0, 160));
    painter.drawRoundedRect(screen, 2, 2);
    painter.drawRect(QRect(screen.center().x() - 4, screen.bottom() + 1, 8, 4));
  }
  return QIcon(picture);
}

QToolButton* PictureButton(const QString& name, int screens, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(ChoicePicture(screens));
  button->setIconSize(QSize(72, 48));
  button->setAutoFillBackground(true);
  button->setToolTip(tip);
  button->setFixedSize(88, 64);
  return button;
}

// The colour goes in through a style sheet, as "#rrggbb" from name(). Each call replaces the
// button's whole sheet, so the border has to be repeated with it.
void Paint(QToolButton* button, const Rgb& colour) {
  button->setStyleSheet(QString("QToolButton { background-color: %1; border: 1px solid gray; }")
                            .arg(ColourOf(colour).name()));
}

}  // namespace

FrmInstOpt::FrmInstOpt(platform::SettingsStore& store, ChoiceServices services, QWidget* parent)
    : QDialog(parent), store_(store), services_(std::move(services)) {
  setObjectName("frmInstOpt");
  setWindowTitle("Select Tovalo2 Installation");
  cmdFull = PictureButton("cmdFull", 3, "Install all Tovalo2 programs", this);
  cmdManager = PictureButton("cmdManager", 1, "Install only the Tovalo2 Manager program", this);
  cmdClient = PictureButton("cmdClient", 1, "Install only the Tovalo2 Client program", this);
  chkAutoClient = new QCheckBox("Start Client when Windows starts", this);
  chkAutoClient->setObjectName("chkAutoClient");
  chkAutoClient->setToolTip("Add Client shortcut into the Windows Startup folder");
  chkAutoPost = new QCheckBox("Start Doriradu when Windows starts", this);
  chkAutoPost->setObjectName("chkAutoPost");
  chkAutoPost->setToolTip("Add Doriradu shortcut into the Windows Startup folder");
  cmdRun = new QPushButton("Install", this);
  cmdRun->setObjectName("cmdRun");
  cmdRun->setToolTip("Do the Install");
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setToolTip("Cancel Tovalo2 Installation");

  auto* layout = new QGridLayout(this);
  const std::pair<QToolButton*, const char*> rows[] = {
      {cmdFull, "Full Tovalo2 Install - Doriradu, Manager and Client"},
      {cmdManager, "Install Tovalo2 Manager"},
      {cmdClient, "Install Tovalo2 Client"}};
  // The row counter runs on past the pictures, so the tick boxes and the button row land below
  // however many rows the table holds.
  int row = 0;
  for (const auto& [button, text] : rows) {
    layout->addWidget(button, row, 0);
    layout->addWidget(new QLabel(text, this), row++, 1);
  }
  layout->addWidget(chkAutoPost, row++, 1);
  layout->addWidget(chkAutoClient, row++, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdRun);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons, row, 0, 1, 2);

  connect(cmdFull, &QToolButton::clicked, this, [this] { Choose(Choice::Full); });
  connect(cmdManager, &QToolButton::clicked, this, [this] { Choose(Choice::Manager); });
  connect(cmdClient, &QToolButton::clicked, this, [this] { Choose(Choice::Client); });
  connect(cmdRun, &QPushButton::clicked, this, &FrmInstOpt::Run);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape too

  // Earlier settings are loaded first: the stored name takes part in deciding whether the address
  // has to be asked for, and a missing port falls back to the default.
  serverName_ = store_.Read(platform::kServerSection, platform::kServerNameKey);
  serverPort_ = store_.Read(platform::kServerSection, platform::kServerPortKey,
                            QString::number(kDefaultServerPort));
  // The order matters. ShowView hides or shows the tick boxes, which changes the height sizeHint()
  // gives, and CenterForm needs the final size.
  ShowView();
  resize(460, sizeHint().height());
  CenterForm(*this);
}

// A failed write is reported but doesn't stop the caller, so the choice goes on with the values
// held in this window.
void FrmInstOpt::Store(const QString& key, const QString& value) {
  if (!store_.Write(platform::kServerSection, key, value) && services_.showError)
    services_.showError(this, "Cannot write " + key + " to " + store_.FilePath());
}

void FrmInstOpt::AskAddressIfNeeded(Choice choice) {
  if (!NeedsAddress(choice, serverName_.toStdString()) || !services_.askAddress) return;
  const AddressAnswer answer = services_.askAddress(this);
  if (answer.address) serverName_ = *answer.address;
  if (answer.port) serverPort_ = *answer.port;
  if (answer.address) Store(platform::kServerNameKey, serverName_);
  if (answer.port) Store(platform::kServerPortKey, serverPort_);
  if (answer.address) StoreEncrypted(false, answer.tlsPort);
}

// A new installation talks to the Doriradu over its TLS port.
void FrmInstOpt::StoreEncrypted(bool defaultPort, const std::optional<QString>& given) {
  Store(platform::kTlsKey, QStringLiteral("true"));
  if (given)
    Store(platform::kServerTlsPortKey, *given);
  else if (defaultPort ||
           store_.Read(platform::kServerSection, platform::kServerTlsPortKey).isEmpty())
    Store(platform::kServerTlsPortKey, QString::number(platform::kDefaultServerTlsPort));
}

// Settings are written as soon as a picture is clicked, before "Install" is pressed. A full
// installation replaces the stored server with this computer and the default ports without asking.
void FrmInstOpt::Choose(Choice choice) {
  if (choice == Choice::Full) {
    // The Doriradu will run on this machine.
    serverName_ = services_.computerName ? services_.computerName() : QString();
    serverPort_ = QString::number(kDefaultServerPort);
    Store(platform::kServerNameKey, serverName_);
    Store(platform::kServerPortKey, serverPort_);
    StoreEncrypted(true);
  } else {
    AskAddressIfNeeded(choice);
  }
  // The view is built anew even when the same picture is clicked again, so ticks the user changed
  // go back to that choice's defaults.
  view_ = ViewFor(choice);
  ShowView();
}

// Brings every control in line with view_, and has to be called after each change to it. The
// choice matches at most one picture, so at most one gets the chosen colour.
void FrmInstOpt::ShowView() {
  Paint(cmdFull, view_.choice == Choice::Full ? kChosenColour : kNotChosenColour);
  Paint(cmdManager, view_.choice == Choice::Manager ? kChosenColour : kNotChosenColour);
  Paint(cmdClient, view_.choice == Choice::Client ? kChosenColour : kNotChosenColour);
  chkAutoClient->setVisible(view_.autoClientVisible);
  chkAutoClient->setChecked(view_.autoClientChecked);
  chkAutoPost->setVisible(view_.autoDoriraduVisible);
  chkAutoPost->setChecked(view_.autoDoriraduChecked);
  cmdRun->setEnabled(view_.runEnabled);
}

void FrmInstOpt::Run() {
  SetupSelection selection;
  selection.choice = view_.choice;
  // A hidden box counts as cleared.
  selection.autoClient = view_.autoClientVisible && chkAutoClient->isChecked();
  selection.autoDoriradu = view_.autoDoriraduVisible && chkAutoPost->isChecked();
  // An empty text means success. On an error the window stays open with its choice and ticks, so
  // the user can try again; only success accepts the dialog, which is what main's chooseAndInstall
  // reports.
  const QString error = services_.runInstall ? services_.runInstall(selection) : QString();
  if (!error.isEmpty()) {
    if (services_.showError) services_.showError(this, error);
    return;
  }
  accept();
}

}  // namespace tovalo::install::ui
