/*
 * Holds the client's modal dialogs for logging in, changing the password, setting the server
 * address and waiting for a connection. They place their controls by fixed coordinates through
 * shared helpers. The first three check the input in their Ok method, show a problem in the dialog
 * and stay open, and call accept() only when every check has passed. The connection dialog decides
 * nothing itself: its buttons emit signals, and a timer keeps its countdown text current.
 */
#include "client/ui/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "client/core/ClientState.h"
#include "client/core/ServerAddress.h"
#include "client/ui/Look.h"
#include "common/platform/SettingsStore.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {

QLabel* Label(QWidget* parent, const QString& text, QRect place, const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // The texts can quote what the user typed or come from a caller; as plain text, a "<" in them is
  // shown and not read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(ArialFont(8.25));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setWordWrap(true);
  label->setGeometry(place);
  return label;
}

QPushButton* Button(QWidget* parent, const QString& text, const QString& name, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(ArialFont(8.25));
  button->setGeometry(place);
  return button;
}

// Text boxes in the dialogs' font, not the desktop's.
QLineEdit* TextBox(QWidget* parent, const QString& text, const QString& name, QRect place) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(name);
  box->setFont(ArialFont(8.25));
  box->setGeometry(place);
  return box;
}

// Has to run before the dialog is shown, because setWindowFlags hides a window that is already
// visible.
void FixedDialog(QDialog& dialog, QSize size, bool topmost) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint;
  if (topmost) flags |= Qt::WindowStaysOnTopHint;
  dialog.setWindowFlags(flags);
  dialog.setFixedSize(size);
  dialog.setModal(true);
}

}  // namespace

LoginDialog::LoginDialog(platform::SettingsStore& store, const QString& savedName, QWidget* parent)
    : QDialog(parent), store_(store) {
  setObjectName("frmLogin");
  setWindowTitle("Login to Tovalo2");
  FixedDialog(*this, QSize(300, 162), true);
  PaintLogoBackground(*this, 15, 50);
  Label(this, "Enter Tovalo2 login name", QRect(12, 10, 276, 18));
  nameBox_ = TextBox(this, savedName, "txtLoginName", QRect(12, 32, 276, 22));
  saveBox_ = new QCheckBox("Save Login name for next time?", this);
  saveBox_->setObjectName("chkSaveLogin");
  saveBox_->setFont(ArialFont(8.25));
  saveBox_->setChecked(true);
  saveBox_->setGeometry(12, 62, 276, 20);
  // The password box and its reason show only when the Doriradu asks for a password.
  reason_ = Label(this, QString(), QRect(12, 86, 276, 32), "lblReason");
  passwordLabel_ = Label(this, "Password", QRect(12, 120, 276, 18), "lblPassword");
  passwordBox_ = TextBox(this, QString(), "txtPassword", QRect(12, 140, 276, 22));
  passwordBox_->setEchoMode(QLineEdit::Password);
  // Hidden one by one, so they stay hidden when the dialog is shown, until AskPassword shows them.
  for (QWidget* w : {static_cast<QWidget*>(reason_), static_cast<QWidget*>(passwordLabel_),
                     static_cast<QWidget*>(passwordBox_)})
    w->hide();
  // Shares its place with reason_, which is hidden at first; AskPassword moves it away before both
  // can be visible.
  problem_ = Label(this, {}, QRect(12, 86, 276, 32), "lblProblem");
  problem_->setStyleSheet("color: rgb(192, 0, 0);");
  ok_ = Button(this, "OK", "cmdOK", QRect(112, 126, 75, 25));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &LoginDialog::Ok);
  CenterForm(*this);
  nameBox_->setFocus();
}

// Turns the open form into one with a password. The box ends at y 162, so the problem text moves
// to 166 and, being 32 high, ends at 198, above the OK button at 204. The new height calls for
// centring again.
void LoginDialog::AskPassword(const QString& reason) {
  setFixedSize(300, 240);
  reason_->setText(reason);
  for (QWidget* w : {static_cast<QWidget*>(reason_), static_cast<QWidget*>(passwordLabel_),
                     static_cast<QWidget*>(passwordBox_)})
    w->show();
  problem_->move(12, 166);
  ok_->move(112, 204);
  CenterForm(*this);
  passwordBox_->setFocus();
}

// A name or password Windows-1252 cannot carry would arrive as another one ("?"): refused,
// kept in the box for correcting.
void LoginDialog::Ok() {
  // The name is checked before the password, so only one problem is shown at a time and the focus
  // goes to the box it concerns.
  if (const QString refusal = text::NotCarriedMessage(nameBox_->text()); !refusal.isEmpty()) {
    problem_->setText(refusal);
    problem_->show();
    nameBox_->setFocus();
    return;
  }
  const QString outside = text::CharactersOutside1252(passwordBox_->text());
  if (!outside.isEmpty()) {
    problem_->setText("The password cannot contain: " + outside);
    problem_->show();
    passwordBox_->selectAll();
    passwordBox_->setFocus();
    return;
  }
  problem_->clear();
  // The results are copied only after both checks, so a refused attempt leaves the earlier values
  // and confirmed_ untouched.
  name_ = nameBox_->text();
  password_ = passwordBox_->text();
  confirmed_ = true;
  // Only the name is stored, not the password. With the box cleared, the store is left as it is.
  if (saveBox_->isChecked()) store_.Write(platform::kClientSection, platform::kLoginNameKey, name_);
  accept();
}

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPassword");
  setWindowTitle("Change Password");
  FixedDialog(*this, QSize(300, 190), false);
  // A row is a caption with its box 18 pixels lower. With top 8 the box spans 26 to 48, so the
  // next row can start at 50; the tops therefore step by 42.
  const auto row = [this](const QString& caption, const QString& name, int top) {
    Label(this, caption, QRect(12, top, 276, 18));
    QLineEdit* box = TextBox(this, QString(), name, QRect(12, top + 18, 276, 22));
    box->setEchoMode(QLineEdit::Password);
    return box;
  };
  oldBox_ = row("Old password", "txtOld", 8);
  newBox_ = row("New password", "txtNew", 50);
  confirmBox_ = row("Confirm new password", "txtConfirm", 92);
  problem_ = Label(this, QString(), QRect(12, 134, 276, 18), "lblProblem");
  problem_->setStyleSheet("color: #c00000");
  QPushButton* ok = Button(this, "OK", "cmdOK", QRect(70, 156, 75, 25));
  QPushButton* cancel = Button(this, "Cancel", "cmdCancel", QRect(155, 156, 75, 25));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &ChangePasswordDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  CenterForm(*this);
  oldBox_->setFocus();
}

QString ChangePasswordDialog::oldPassword() const { return oldBox_->text(); }
QString ChangePasswordDialog::newPassword() const { return newBox_->text(); }

// Runs the checks in order and stops at the first that fails. Acceptance only closes the dialog;
// the caller then reads the two passwords from the boxes.
void ChangePasswordDialog::Ok() {
  // Selects the box's content as well, so typing replaces the refused password at once.
  const auto refuse = [this](const QString& text, QLineEdit* box) {
    problem_->setText(text);
    box->selectAll();
    box->setFocus();
  };
  if (newBox_->text() != confirmBox_->text())
    return refuse("The two passwords that you entered are not the same. Please re-enter both "
                  "passwords.",
                  newBox_);
  if (newBox_->text().isEmpty())
    return refuse("It is unsafe not to set a password. Please enter a password.", newBox_);
  // confirmBox_ needs no check of its own, since it is known to equal newBox_ here. An empty old
  // password passes.
  for (QLineEdit* box : {oldBox_, newBox_}) {
    const QString outside = text::CharactersOutside1252(box->text());
    if (!outside.isEmpty()) return refuse("A password cannot contain: " + outside, box);
  }
  accept();
}

// serverName is also kept as a member, because Ok puts it back into the name box after the
// "##port" entry.
OptionsDialog::OptionsDialog(platform::SettingsStore& store, const QString& serverName,
                             std::uint16_t port, bool editing, Hooks hooks, QWidget* parent)
    : QDialog(parent),
      store_(store),
      serverName_(serverName),
      editing_(editing),
      hooks_(std::move(hooks)) {
  setObjectName("frmOptions");
  setWindowTitle("Tovalo2 Doriradu Options");
  FixedDialog(*this, QSize(320, 170), false);
  PaintLogoBackground(*this, 10, 0);
  // Ok calls ask without testing it, so it must be set here. The other hooks may stay empty and
  // are tested before use.
  if (!hooks_.ask) hooks_.ask = RealMessageBox();
  Label(this, "Doriradu name or IP address", QRect(12, 10, 296, 18));
  nameBox_ = TextBox(this, serverName, "txtServerName", QRect(12, 30, 296, 22));
  portLabel_ = Label(this, "Doriradu Port", QRect(12, 58, 84, 18), "lblPort");
  portBox_ = TextBox(this, QString::number(port), "txtServerPort", QRect(98, 56, 60, 22));
  // Digits and Backspace only; every other key is discarded.
  portBox_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), portBox_));
  tlsBox_ = new QCheckBox("Encrypted connection", this);
  tlsBox_->setObjectName("chkTls");
  tlsBox_->setFont(ArialFont(8.25));
  tlsBox_->setGeometry(166, 56, 146, 22);
  // Set before toggled is connected; otherwise a stored tick would replace the port passed to the
  // constructor with the stored one.
  tlsBox_->setChecked(store_.ReadFlag(platform::kServerSection, platform::kTlsKey, false));
  // Each mode has its own stored port. Switching loads the port of the new mode, or its default if
  // none is stored, and drops what was typed in the box.
  connect(tlsBox_, &QCheckBox::toggled, this, [this](bool tls) {
    portBox_->setText(QString::number(
        tls ? store_.ReadNumber(platform::kServerSection, platform::kServerTlsPortKey,
                                platform::kDefaultServerTlsPort)
            : store_.ReadNumber(platform::kServerSection, platform::kServerPortKey,
                                kDefaultServerPort)));
  });
  // Hidden, but still in use: Ok reads the port and the tick whether or not they are visible.
  portLabel_->hide();
  portBox_->hide();
  tlsBox_->hide();
  problem_ = Label(this, {}, QRect(12, 84, 296, 32), "lblProblem");
  problem_->setStyleSheet("color: rgb(192, 0, 0);");
  QPushButton* ok = Button(this, "OK", "cmdOK", QRect(70, 130, 75, 25));
  QPushButton* cancel = Button(this, "Cancel", "cmdCancel", QRect(175, 130, 75, 25));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &OptionsDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &OptionsDialog::reject);
  CenterForm(*this);
}

void OptionsDialog::Ok() {
  // This entry is a command, not a name: it reveals the port and encryption controls. The former
  // name goes back into the box so that the command itself cannot be saved, and the dialog stays
  // open.
  if (nameBox_->text() == "##port") {
    nameBox_->setText(serverName_);
    portLabel_->show();
    portBox_->show();
    tlsBox_->show();
    return;
  }
  if (const QString refusal = text::NotCarriedMessage(nameBox_->text()); !refusal.isEmpty()) {
    problem_->setText(refusal);
    return;
  }
  const std::optional<std::uint16_t> port = ParsePort(portBox_->text().toStdString());
  if (!port) {
    problem_->setText("The Doriradu port must be a number from 1 to 32767.");
    // The controls may still be hidden at this point, and the user could not correct a port
    // without seeing it.
    portLabel_->show();
    portBox_->show();
    tlsBox_->show();
    return;
  }
  problem_->clear();
  // Nothing has been applied or stored up to here, so answering No leaves the settings as they
  // were.
  const int answer = hooks_.ask(MessageBoxRequest{
      "You should not edit the Doriradu settings unless you are a Tovalo2 Administrator\n\n"
      "Are you sure that you wish to save these settings?",
      true, "Save settings?", true, false});
  if (answer == kAnswerNo) {
    reject();
    return;
  }
  // Called before the new settings are applied, and only when the dialog was not opened for
  // editing.
  if (!editing_ && hooks_.closeIfInError) hooks_.closeIfInError();
  const QString name = nameBox_->text();
  const bool tls = tlsBox_->isChecked();
  // The encryption choice goes first, so it is already set when apply receives the name and port.
  if (hooks_.applyTls) hooks_.applyTls(tls);
  if (hooks_.apply) hooks_.apply(name, *port);
  if (editing_)
    hooks_.ask(MessageBoxRequest{
        "Please note: In order for these settings to take effect, Tovalo2 must be restarted.",
        false, "Tovalo2", true, false});
  store_.Write(platform::kServerSection, platform::kServerNameKey, name);
  // The port is stored under the key of the chosen mode and the other mode's port is kept. Saving
  // 5000 with the tick set leaves the unencrypted port alone, and clearing the tick later brings
  // that one back.
  store_.WriteNumber(platform::kServerSection,
                     tls ? platform::kServerTlsPortKey : platform::kServerPortKey, *port);
  store_.WriteFlag(platform::kServerSection, platform::kTlsKey, tls);
  editing_ = false;
  // Set after the writes and before accept(), so it already holds when the dialog closes.
  saved_ = true;
  accept();
}

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmConnect");
  setWindowTitle("Connect");
  FixedDialog(*this, QSize(360, 150), false);
  PaintLogoBackground(*this, 10, 50);
  Label(this,
        "A connection to the Tovalo2 Doriradu could not be established. "
        "Click Connect to try again or Use Options to correct the Doriradu address",
        QRect(12, 10, 336, 50), "Label1");
  nextTry_ = Label(this, {}, QRect(12, 64, 336, 36), "lblNextTry");
  QPushButton* connectButton = Button(this, "Connect", "cmdConnect", QRect(28, 112, 90, 26));
  QPushButton* options = Button(this, "Options", "cmdOptions", QRect(135, 112, 90, 26));
  QPushButton* exit = Button(this, "Exit", "cmdExit", QRect(242, 112, 90, 26));
  connectButton->setDefault(true);
  connect(connectButton, &QPushButton::clicked, this, &ConnectDialog::connectClicked);
  connect(options, &QPushButton::clicked, this, &ConnectDialog::optionsClicked);
  connect(exit, &QPushButton::clicked, this, &ConnectDialog::exitClicked);
  // The tick only refreshes the text; it does not start a connection attempt.
  countdown_.setInterval(1000);
  connect(&countdown_, &QTimer::timeout, this, &ConnectDialog::ShowRemaining);
  countdown_.start();
  CenterForm(*this);
}

// Takes the time until the next automatic try, where a negative value means none is planned. It
// also ends the state set by ShowReplaced. The text is refreshed at once instead of waiting up to
// a second for the timer.
void ConnectDialog::ShowNextTry(std::int64_t ms) {
  replaced_ = false;
  tryPlanned_ = ms >= 0;
  // Kept as a deadline and not as a counter, so late or missed ticks do not make the countdown
  // drift.
  if (tryPlanned_) nextTryAt_.setRemainingTime(ms);
  ShowRemaining();
}

void ConnectDialog::ShowReplaced() {
  replaced_ = true;
  tryPlanned_ = false;
  ShowRemaining();
}

// The countdown to the next automatic try, once a second.
void ConnectDialog::ShowRemaining() {
  // Comes first, since it outranks any countdown; the ticks would otherwise overwrite the text
  // within a second.
  if (replaced_) {
    nextTry_->setText(kReplacedText);
    return;
  }
  if (!tryPlanned_) {
    nextTry_->setText("Trying to connect...");
    return;
  }
  const qint64 ms = nextTryAt_.remainingTime();
  if (ms <= 0) {
    nextTry_->setText("Trying to connect...");
    return;
  }
  // Rounded up, so the text does not reach 0 while time is left: 2001 ms gives 3, 1000 ms gives 1
  // and 1 ms still gives 1.
  const qint64 seconds = (ms + 999) / 1000;
  nextTry_->setText(QString("The client tries again by itself in %1 second%2.")
                        .arg(seconds)
                        .arg(seconds == 1 ? "" : "s"));
}

// Escape and the window's close button arrive here and count as Exit. The base method is not
// called, so this does not close the dialog by itself.
void ConnectDialog::reject() { emit exitClicked(); }

}  // namespace tovalo::client::ui
