/*
 * Turns clicks and keys into calls on the core and draws the state the core holds. A login panel
 * and a tabbed panel share one fixed-size window and take turns being shown. The login name and
 * password, an alias and a new workstation's name are checked for characters the wire cannot carry
 * before they are converted and handed over; refusals come back as return values and are shown in
 * a label or a message box. Grid rows are identified by the key bytes kept in their first column,
 * because sorting moves them. One text box laid over a cell serves as the alias editor.
 */
#include "manager/ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>

#include <map>
#include <optional>

#include "common/text/UiText.h"
#include "manager/ui/Look.h"
#include "manager/ui/Widgets.h"

namespace tovalo::manager::ui {
namespace {

constexpr int kRowHeight = 18;
// The whole window is fixed to one of these two sizes, and the panel on show fills it.
constexpr QSize kLoginSize{330, 185};
constexpr QSize kTabsSize{540, 430};
const QString kProgramTitleText = QString::fromLatin1(kProgramTitle);

// Column numbers of grdUsers_, in the order of its header labels. kUserName must stay 0, because
// SelectedKey() and RenderDirectory() read a row's key from column 0.
enum UserColumn { kUserName = 0, kAlias = 1, kSms = 2, kConnected = 3, kPassword = 4 };

}  // namespace

MainWindow::MainWindow(ManagerCore& core, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), core_(core), dialogs_(dialogs) {
  setObjectName("frmMain");
  setWindowTitle("Tovalo2 Doriradu Manager");
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(SansFont(8.25));
  BuildLoginPanel();
  BuildTabPanel();
  // Both panels start at (0, 0) of this window, so one has to be hidden whenever the other is
  // shown.
  tabPanel_->hide();
  setFixedSize(kLoginSize);
  CenterOnScreen(*this);
  // Comes after both Build calls, since it goes through widgets that BuildTabPanel() creates.
  EnableEditing(false);
}

void MainWindow::BuildLoginPanel() {
  fraLogin_ = new QFrame(this);
  fraLogin_->setObjectName("fraLogin");
  fraLogin_->setGeometry(0, 0, kLoginSize.width(), kLoginSize.height());
  Label(fraLogin_, "Doriradu Name", {15, 17, 100, 20});
  txtServerName_ = new QLineEdit(fraLogin_);
  txtServerName_->setObjectName("txtServerName");
  txtServerName_->setGeometry(120, 15, 195, 22);
  Label(fraLogin_, "Doriradu Port", {15, 47, 100, 20});
  txtServerPort_ = new QLineEdit(fraLogin_);
  txtServerPort_->setObjectName("txtServerPort");
  txtServerPort_->setGeometry(120, 45, 70, 22);
  // The pattern admits digits only, but any number of them and also none, so an empty or overlong
  // port still reaches core_.Connect().
  txtServerPort_->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtServerPort_));
  Label(fraLogin_, "Password", {15, 77, 100, 20});
  txtPassword_ = new QLineEdit(fraLogin_);
  txtPassword_->setObjectName("txtPassword");
  ShowStars(txtPassword_);
  txtPassword_->setGeometry(120, 75, 195, 22);
  cmdConnect_ = Button(fraLogin_, "Connect", "cmdConnect", {240, 108, 75, 25});
  cmdCancelLogin_ = Button(fraLogin_, "Cancel", "cmdCancelLogin", {155, 108, 75, 25});
  // Nothing can be cancelled yet; ShowLoginAttempt() enables this button while an attempt is under
  // way.
  cmdCancelLogin_->setEnabled(false);
  lblEncryption_ = Label(fraLogin_, "", {15, 162, 300, 20});
  lblEncryption_->setObjectName("lblEncryption");
  // Plain text shows the characters as they are; a QLabel left to guess would treat something like
  // "<b>" as markup.
  lblEncryption_->setTextFormat(Qt::PlainText);
  lblLoginStatus_ = Label(fraLogin_, "", {15, 140, 300, 22});
  lblLoginStatus_->setObjectName("lblLoginStatus");
  lblLoginStatus_->setTextFormat(Qt::PlainText);
  lblLoginStatus_->setWordWrap(true);

  connect(cmdConnect_, &QPushButton::clicked, this, &MainWindow::OnConnect);
  connect(cmdCancelLogin_, &QPushButton::clicked, this, [this] { core_.CancelLogin(); });
  // Return leads through the panel: from the name it goes to the password with its text selected,
  // and from the password it connects as the button does.
  connect(txtServerName_, &QLineEdit::returnPressed, this,
          [this] { SelectLoginBox(LoginBox::Password); });
  connect(txtPassword_, &QLineEdit::returnPressed, this, &MainWindow::OnConnect);
}

void MainWindow::BuildTabPanel() {
  tabPanel_ = new QWidget(this);
  tabPanel_->setObjectName("fraTabs");
  tabPanel_->setGeometry(0, 0, kTabsSize.width(), kTabsSize.height());
  tabMain_ = new QTabWidget(tabPanel_);
  tabMain_->setObjectName("tabMain");
  tabMain_->setGeometry(8, 8, kTabsSize.width() - 16, 340);
  tabMain_->addTab(BuildUsersTab(), "Users");
  tabMain_->addTab(BuildWorkstationsTab(), "Workstations");
  tabMain_->addTab(BuildDetailsTab(), "Doriradu Details");
  tabMain_->setCurrentIndex(0);

  lblStatus_ = Label(tabPanel_, "", {8, 354, kTabsSize.width() - 16, 20});
  lblStatus_->setObjectName("lblStatus");
  lblStatus_->setAlignment(Qt::AlignCenter);
  lblStatus_->setTextFormat(Qt::PlainText);
  // The button row sits at 430 - 40 = 390. Exit, Cancel and Apply start at 282, 367 and 452, so
  // each 75-pixel button is followed by a gap of 10, and Apply ends 13 pixels from the right edge.
  const int top = kTabsSize.height() - 40;
  cmdExit_ = Button(tabPanel_, "Exit", "cmdExit", {kTabsSize.width() - 258, top, 75, 25});
  cmdCancel_ = Button(tabPanel_, "Cancel", "cmdCancel", {kTabsSize.width() - 173, top, 75, 25});
  cmdApply_ = Button(tabPanel_, "Apply", "cmdApply", {kTabsSize.width() - 88, top, 75, 25});
  connect(cmdApply_, &QPushButton::clicked, this, [this] { core_.Apply(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { core_.Cancel(); });
  connect(cmdExit_, &QPushButton::clicked, this, [this] { core_.Exit(); });
}

QWidget* MainWindow::BuildUsersTab() {
  auto* tab = new QWidget;
  const int width = 400;
  grdUsers_ = Grid(tab, "grdUsers", {10, 10, width, 290}, kRowHeight);
  grdUsers_->setColumnCount(5);
  grdUsers_->setHorizontalHeaderLabels({"User Name", "Alias", "SMS", "Connected", "Password"});
  // The two names give room to "Password" so that every column stays in sight.
  grdUsers_->setColumnWidth(kUserName, width * 31 / 100 - 15);
  grdUsers_->setColumnWidth(kAlias, width * 31 / 100 - 15);
  // Hidden but still filled by RenderDirectory(), so the numbers of the columns after it hold.
  grdUsers_->setColumnHidden(kSms, true);
  // The names get 400 * 31 / 100 - 15 = 109 pixels each and these two columns 80 each: 378 of the
  // grid's 400, with 22 left over.
  grdUsers_->setColumnWidth(kConnected, width * 20 / 100);
  grdUsers_->setColumnWidth(kPassword, width * 20 / 100);
  SortOnHeaderClicks(grdUsers_);
  // F2 on the grid, and the keys and focus changes of the alias box below, arrive in
  // eventFilter().
  grdUsers_->installEventFilter(this);

  // A child of the viewport, not of the grid: visualItemRect() answers in viewport coordinates, so
  // BeginAliasEdit() can use the rectangle as it is.
  txtAlias_ = new QLineEdit(grdUsers_->viewport());
  txtAlias_->setObjectName("txtAlias");
  txtAlias_->hide();
  txtAlias_->installEventFilter(this);

  cmdAddUser_ = Button(tab, "Add", "cmdAddUser", {420, 10, 80, 25});
  cmdRemoveUser_ = Button(tab, "Remove", "cmdRemoveUser", {420, 42, 80, 25});
  cmdDisconnect_ = Button(tab, "Disconnect", "cmdDisconnect", {420, 74, 80, 25});
  cmdSetPassword_ = Button(tab, "Set Password\u2026", "cmdSetPassword", {420, 106, 80, 25});
  lblCurrent_ = Label(tab, "Current: 0", {420, 142, 80, 20});
  lblCurrent_->setObjectName("lblCurrent");

  connect(cmdAddUser_, &QPushButton::clicked, this, &MainWindow::OnAddUser);
  connect(cmdRemoveUser_, &QPushButton::clicked, this, &MainWindow::OnRemoveUser);
  connect(cmdDisconnect_, &QPushButton::clicked, this, &MainWindow::OnDisconnect);
  connect(cmdSetPassword_, &QPushButton::clicked, this, &MainWindow::OnSetUserPassword);
  connect(grdUsers_, &QTableWidget::itemSelectionChanged, this, &MainWindow::UpdateDisconnect);
  // A double click opens the editor on the alias column alone; the other columns are not edited in
  // place.
  connect(grdUsers_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column == kAlias) BeginAliasEdit(row);
  });
  return tab;
}

QWidget* MainWindow::BuildWorkstationsTab() {
  auto* tab = new QWidget;
  const int width = 400;
  grdWorkstations_ = Grid(tab, "grdWorkstations", {10, 10, width, 260}, kRowHeight);
  grdWorkstations_->setColumnCount(1);
  grdWorkstations_->setHorizontalHeaderLabels({"Name"});
  grdWorkstations_->setColumnWidth(0, width - 2 - 30);
  SortOnHeaderClicks(grdWorkstations_);
  cmdAddWorkstation_ = Button(tab, "Add", "cmdAddWorkstation", {420, 10, 80, 25});
  cmdRemoveWorkstation_ = Button(tab, "Remove", "cmdRemoveWorkstation", {420, 42, 80, 25});
  chkWorkstations_ = new QCheckBox("Check workstations", tab);
  chkWorkstations_->setObjectName("chkWorkstations");
  chkWorkstations_->setGeometry(10, 280, 200, 20);
  connect(cmdAddWorkstation_, &QPushButton::clicked, this, &MainWindow::OnAddWorkstation);
  connect(cmdRemoveWorkstation_, &QPushButton::clicked, this, &MainWindow::OnRemoveWorkstation);
  // setChecked() in RenderSettings() emits toggled() too. Without the flag, showing the core's
  // setting would send it back to the core as a change.
  connect(chkWorkstations_, &QCheckBox::toggled, this, [this](bool on) {
    if (!rendering_) core_.SetWorkstationLimiting(on);
  });
  return tab;
}

QWidget* MainWindow::BuildDetailsTab() {
  auto* tab = new QWidget;
  Label(tab, "Doriradu IP", {15, 15, 130, 20});
  lblServerIp_ = Label(tab, "", {150, 15, 200, 20});
  lblServerIp_->setObjectName("lblServerIP");
  Label(tab, "Doriradu Port", {15, 45, 130, 20});
  txtClientPort_ = new QLineEdit(tab);
  txtClientPort_->setObjectName("txtClientPort");
  txtClientPort_->setMaxLength(5);
  txtClientPort_->setGeometry(150, 43, 70, 22);
  Label(tab, "Manager Password", {15, 75, 130, 20});
  cmdChangePassword_ = Button(tab, "Change", "cmdChangePassword", {150, 72, 75, 25});
  Label(tab, "Allow message beeps", {15, 105, 130, 20});
  chkBeep_ = new QCheckBox(tab);
  chkBeep_->setObjectName("chkBeep");
  chkBeep_->setGeometry(150, 105, 20, 20);
  cmdOptionsDump_ = Button(tab, "Options Dump", "cmdOptionsDump", {150, 132, 100, 25});

  auto* about = new QFrame(tab);
  about->setObjectName("fraAbout");
  about->setGeometry(10, 200, kTabsSize.width() - 40, 100);
  // A child widget leaves its background unpainted by default, so the palette colour set below
  // would not show without this.
  about->setAutoFillBackground(true);
  QPalette palette = about->palette();
  palette.setColor(QPalette::Window, kAboutBlue);
  about->setPalette(palette);
  auto* title = Label(about, "Tovalo2 Doriradu Manager", {10, 8, 400, 30});
  title->setFont(SansFont(14, true));
  lblVersion_ = Label(about, "", {10, 45, 400, 20});
  lblVersion_->setObjectName("lblVersion");
  lblBuildDate_ = Label(about, "", {10, 68, 400, 20});
  lblBuildDate_->setObjectName("lblBuildDate");

  // textEdited() is emitted for typing but not for setText(), so this handler needs no test of
  // rendering_.
  connect(txtClientPort_, &QLineEdit::textEdited, this,
          [this](const QString& text) { core_.ClientPortTyped(text::ToWire(text)); });
  connect(chkBeep_, &QCheckBox::toggled, this, [this](bool on) {
    if (!rendering_) core_.SetGlobalBeep(on);
  });
  connect(cmdChangePassword_, &QPushButton::clicked, this, &MainWindow::OnChangePassword);
  connect(cmdOptionsDump_, &QPushButton::clicked, this, [this] { core_.RequestOptionsDump(); });
  return tab;
}

// ---- Login panel ----

void MainWindow::SetLogin(const QString& serverName, const QString& managerPort) {
  txtServerName_->setText(serverName);
  txtServerPort_->setText(managerPort);
  txtPassword_->setFocus();
}

void MainWindow::SetAbout(const QString& version, const QString& buildDate) {
  lblVersion_->setText("Version: " + version);
  lblBuildDate_->setText("Build date: " + buildDate);
}

void MainWindow::ShowEncryption(bool encrypted) {
  lblEncryption_->setText(encrypted ? "Encrypted connection (TLS)" : "Unencrypted connection");
}

QString MainWindow::encryption() const { return lblEncryption_->text(); }

void MainWindow::OnConnect() {
  lblLoginStatus_->clear();
  // The name is tested before the password, and the first box that fails ends the attempt with its
  // text selected. The port needs no such test, as its validator lets only digits be typed.
  if (!Carried(txtServerName_) || !Carried(txtPassword_)) return;
  const auto refusal =
      core_.Connect(text::ToWire(txtServerName_->text()), text::ToWire(txtServerPort_->text()),
                    text::ToWire(txtPassword_->text()));
  if (refusal) ShowLoginStatus(text::FromWire(*refusal));
}

void MainWindow::ShowLoginStatus(const QString& text) { lblLoginStatus_->setText(text); }

QString MainWindow::loginStatus() const { return lblLoginStatus_->text(); }

void MainWindow::SelectLoginBox(LoginBox box) {
  QLineEdit* edit = box == LoginBox::Name ? txtServerName_ : txtPassword_;
  edit->selectAll();
  edit->setFocus();
}

void MainWindow::ShowLoginAttempt(bool underWay) {
  // The two buttons are always opposites here, so a second attempt cannot be started from Connect
  // while one is under way.
  cmdConnect_->setEnabled(!underWay);
  cmdCancelLogin_->setEnabled(underWay);
}

bool MainWindow::Carried(QLineEdit* box) {
  const QString message = text::NotCarriedMessage(box->text());
  if (message.isEmpty()) return true;
  dialogs_.Message(MessageIcon::Critical, kProgramTitleText, message);
  // With the whole text selected, the next key typed replaces it.
  box->selectAll();
  box->setFocus();
  return false;
}

void MainWindow::ShowTabPanel() {
  fraLogin_->hide();
  tabPanel_->show();
  // Resized before it is centred. The window grows from 330x185 to 540x430 with its top left
  // corner in place, so centring on the old size would leave it 105 pixels too far right.
  setFixedSize(kTabsSize);
  CenterOnScreen(*this);
  // The login controls stay disabled for the session. ShowLoginPanel() enables the two text boxes
  // again, and ShowLoginAttempt(false) the button.
  txtServerName_->setEnabled(false);
  txtPassword_->setEnabled(false);
  cmdConnect_->setEnabled(false);
  lblServerIp_->setText(text::FromWire(core_.peerAddress()));
}

// The session ended: the login panel as at start, the boxes usable again.
void MainWindow::ShowLoginPanel() {
  // An alias still being edited is dropped without a commit or a message, because its session is
  // over.
  EndAliasEdit();
  tabPanel_->hide();
  fraLogin_->show();
  setFixedSize(kLoginSize);
  CenterOnScreen(*this);
  txtServerName_->setEnabled(true);
  txtPassword_->setEnabled(true);
  lblServerIp_->clear();
}

void MainWindow::SetLoginPassword(const QString& password) { txtPassword_->setText(password); }

// ---- Status and editing ----

void MainWindow::ShowStatus(const QString& text, bool red) {
  lblStatus_->setText(text);
  // Black is set outright, so that a normal message after a red one does not keep the red.
  lblStatus_->setStyleSheet(red ? "color: rgb(255, 0, 0);" : "color: black;");
}

void MainWindow::EnableEditing(bool on) {
  // Kept as a flag as well, because a double click or F2 opens the alias editor without any
  // button; BeginAliasEdit() and UpdateDisconnect() test it.
  editingOn_ = on;
  // The element type is spelled out because the pointers are of different classes, from which no
  // common type would be deduced.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{cmdAddUser_, cmdRemoveUser_, cmdDisconnect_, cmdSetPassword_,
                                       cmdAddWorkstation_, cmdRemoveWorkstation_, txtClientPort_,
                                       cmdChangePassword_, cmdExit_, cmdCancel_, cmdApply_})
    widget->setEnabled(on);
}

// ---- Grids ----

void MainWindow::RenderDirectory() {
  // Read before clearContents() deletes the items. Keys are remembered and not row numbers, since
  // the same number may belong to another user after the refill.
  const QString usersKey = SelectedKey(grdUsers_);
  const QString workstationKey = SelectedKey(grdWorkstations_);
  grdUsers_->setUpdatesEnabled(false);
  const auto& users = core_.directory().users();
  grdUsers_->clearContents();
  grdUsers_->setRowCount(static_cast<int>(users.size()));
  for (int row = 0; row < static_cast<int>(users.size()); ++row) {
    const UserRow& user = users[static_cast<std::size_t>(row)];
    grdUsers_->setItem(row, kUserName, Cell(user.login));
    grdUsers_->setItem(row, kAlias, Cell(user.alias));
    grdUsers_->setItem(row, kSms, Cell(user.sms));
    grdUsers_->setItem(row, kConnected, Cell(user.connected));
    grdUsers_->setItem(row, kPassword, Cell(user.password));
  }
  // Sorted only after the loop, which writes each user's five cells by row number; a row that
  // moved halfway would end up with cells of two users.
  KeepSortOrder(grdUsers_);
  grdUsers_->setUpdatesEnabled(true);
  lblCurrent_->setText(QString("Current: %1").arg(users.size()));

  grdWorkstations_->setUpdatesEnabled(false);
  const auto& workstations = core_.directory().workstations();
  grdWorkstations_->clearContents();
  grdWorkstations_->setRowCount(static_cast<int>(workstations.size()));
  for (int row = 0; row < static_cast<int>(workstations.size()); ++row)
    grdWorkstations_->setItem(row, 0, Cell(workstations[static_cast<std::size_t>(row)]));
  KeepSortOrder(grdWorkstations_);
  grdWorkstations_->setUpdatesEnabled(true);

  // The selection is restored once the rows have their final places. If "bob" was selected in row
  // 1 and a new "al" pushes him to row 2, row 2 is selected. A null key, or one that has left the
  // directory, selects nothing.
  for (auto [grid, key] : {std::pair{grdUsers_, usersKey}, {grdWorkstations_, workstationKey}}) {
    for (int row = 0; row < grid->rowCount(); ++row)
      if (!key.isNull() && grid->item(row, 0)->data(Qt::UserRole).toByteArray() == key.toLatin1())
        grid->selectRow(row);
  }
  RenderSettings();
  UpdateDisconnect();
}

// Refreshes the "Connected" column alone and leaves the rows and the other cells in place, unlike
// RenderDirectory(), which refills both grids.
void MainWindow::RenderConnected() {
  std::map<std::string, std::string> connected;
  // Looked up by login because the grid's rows may be sorted differently from the directory's. A
  // login in the grid but no longer in the directory gets an empty mark from connected[login].
  for (const UserRow& user : core_.directory().users()) connected[user.login] = user.connected;
  grdUsers_->setUpdatesEnabled(false);
  for (int row = 0; row < grdUsers_->rowCount(); ++row) {
    const std::string login =
        grdUsers_->item(row, kUserName)->data(Qt::UserRole).toByteArray().toStdString();
    grdUsers_->setItem(row, kConnected, Cell(connected[login]));
  }
  KeepSortOrder(grdUsers_);  // a grid sorted by "Connected" follows the marks
  grdUsers_->setUpdatesEnabled(true);
  // Replacing a cell does not emit itemSelectionChanged(), so the button has to be updated by a
  // direct call.
  UpdateDisconnect();
}

void MainWindow::RenderSettings() {
  // Keeps the toggled() handlers of both check boxes quiet while the core's values are put in.
  rendering_ = true;
  const DoriraduSettings& settings = core_.settings();
  chkWorkstations_->setChecked(settings.workstationLimiting);
  chkBeep_->setChecked(settings.globalBeep);
  // setText() moves the cursor to the end, so an unchanged text is left alone; otherwise a refresh
  // would disturb somebody typing in the middle of the number.
  if (txtClientPort_->text() != text::FromWire(settings.clientPort))
    txtClientPort_->setText(text::FromWire(settings.clientPort));
  rendering_ = false;
}

// The row's key (its first column's bytes, as Latin-1 text), or a null text.
QString MainWindow::SelectedKey(QTableWidget* grid) const {
  const QList<QTableWidgetItem*> selected = grid->selectedItems();
  for (QTableWidgetItem* item : selected) {
    QTableWidgetItem* first = grid->item(item->row(), 0);
    // Latin-1 maps each byte to one character and back, so toLatin1() in the callers gives the
    // same key bytes, whatever encoding they are in.
    if (first) return QString::fromLatin1(first->data(Qt::UserRole).toByteArray());
  }
  return {};
}

void MainWindow::UpdateDisconnect() {
  const int row = grdUsers_->currentRow();
  if (row < 0 || grdUsers_->selectedItems().isEmpty()) return;
  const QTableWidgetItem* connected = grdUsers_->item(row, kConnected);
  // Needs editing on and a mark other than "No", so a selected user who is not connected cannot be
  // disconnected.
  cmdDisconnect_->setEnabled(editingOn_ && connected && connected->text() != "No");
}

// ---- Users tab ----

void MainWindow::OnAddUser() {
  // The check runs while the dialog is open, so a rejected candidate can be corrected there. It
  // takes the candidate by reference and may change it; the core can still refuse the finished
  // user below.
  const auto user = dialogs_.AddUser(
      [this](AddUserResult& candidate) { return CheckNewUser(core_.directory(), candidate); });
  if (!user) return;
  if (const auto refusal = core_.AddUser(*user)) ShowRefusal(*refusal);
}

void MainWindow::OnRemoveUser() {
  if (!dialogs_.Ask(kProgramTitleText, "Are you sure you wish to remove this user?")) return;
  // Read after the question is answered, so a user who left the grid in the meantime gives a null
  // key and nothing is removed.
  const QString key = SelectedKey(grdUsers_);
  if (key.isNull()) return;
  core_.RemoveUser(key.toLatin1().toStdString());
}

void MainWindow::OnDisconnect() {
  if (!dialogs_.Ask(kProgramTitleText, "Are you sure you wish to disconnect this user?")) return;
  const QString key = SelectedKey(grdUsers_);
  if (key.isNull()) return;
  core_.DisconnectUser(key.toLatin1().toStdString());
  // Greyed at once, as the row keeps its old mark until the next render; UpdateDisconnect() then
  // decides again from the new mark.
  cmdDisconnect_->setEnabled(false);
}

void MainWindow::BeginAliasEdit(int row) {
  // Also turns away -1, which currentRow() gives for F2 in a grid without a current row.
  if (!editingOn_ || row < 0 || row >= grdUsers_->rowCount()) return;
  grdUsers_->selectRow(row);
  core_.BeginAliasEdit();
  // The login is remembered, not the row, so the commit still reaches the right user if the grid
  // is sorted or refilled during the edit.
  aliasLogin_ = grdUsers_->item(row, kUserName)->data(Qt::UserRole).toByteArray().toStdString();
  txtAlias_->setGeometry(grdUsers_->visualItemRect(grdUsers_->item(row, kAlias)));
  txtAlias_->setText(grdUsers_->item(row, kAlias)->text());
  txtAlias_->selectAll();
  txtAlias_->show();
  txtAlias_->raise();
  txtAlias_->setFocus();
}

// Enter commits and leaves the editor, whose loss of focus commits once more.
void MainWindow::CommitAlias(bool byEnter) {
  // An empty login means that no edit is open; a set flag means that this call comes from within
  // another commit.
  if (aliasLogin_.empty() || committing_) return;
  // A message box shown below takes the focus from the editor. The flag keeps that FocusOut from
  // starting another commit inside this one.
  committing_ = true;
  const std::string login = aliasLogin_;
  const QString notCarried = text::NotCarriedMessage(txtAlias_->text());
  std::optional<Refusal> refusal;
  // An alias the wire cannot carry never reaches the core, so at most one of the two failures is
  // set.
  if (notCarried.isEmpty())
    refusal = core_.CommitAlias(login, text::ToWire(txtAlias_->text()), byEnter);
  if (refusal || !notCarried.isEmpty()) {
    if (refusal)
      ShowRefusal(*refusal);
    else
      dialogs_.Message(MessageIcon::Critical, kProgramTitleText, notCarried);
    committing_ = false;
    if (byEnter) {  // stay in the editor to mend the alias
      txtAlias_->selectAll();
      txtAlias_->setFocus();
    } else {
      // The focus has already gone to another control, so the edit is dropped instead of pulling
      // the user back.
      AbandonAliasEdit();
    }
    return;
  }
  committing_ = false;
  if (byEnter) {
    txtAlias_->hide();  // the loss of focus commits again
    // eventFilter() ignores a FocusOut from a box that is no longer visible, so the second commit
    // is made here. One Enter thus calls core_.CommitAlias() with byEnter true, then with false.
    // Had hiding the box already caused the second commit, aliasLogin_ would be empty and this
    // call skipped.
    if (!aliasLogin_.empty()) CommitAlias(false);
  }
  EndAliasEdit();
}

void MainWindow::EndAliasEdit() {
  // Cleared before the box is hidden: if hiding causes a loss of focus, CommitAlias() finds no
  // login and returns.
  aliasLogin_.clear();
  txtAlias_->hide();
}

// Closed without a commit: nothing was queued, so nothing is pending because of it.
void MainWindow::AbandonAliasEdit() {
  EndAliasEdit();
  core_.AbandonAliasEdit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtAlias_) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        AbandonAliasEdit();
        // Returning true ends the event here, so neither the box nor this window's keyPressEvent()
        // gets the Escape.
        return true;
      }
      // Reported before Enter is handled, so the core hears of the key ahead of the commit. Escape
      // has returned above and is not reported.
      core_.AliasKeyPressed();
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        CommitAlias(true);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut && !committing_ && txtAlias_->isVisible()) {
      // Only a move to another control of this window commits: a context menu, another
      // window or a message box takes the focus for a while and gives it back.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        CommitAlias(false);
    }
  } else if (watched == grdUsers_ && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
      BeginAliasEdit(grdUsers_->currentRow());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Workstations tab ----

void MainWindow::OnAddWorkstation() {
  const QString name = dialogs_.Input("Enter the name of the new workstation", "New workstation");
  // An empty name ends the action without a message.
  if (name.isEmpty()) return;
  if (const QString message = text::NotCarriedMessage(name); !message.isEmpty()) {
    dialogs_.Message(MessageIcon::Critical, kProgramTitleText, message);
    return;
  }
  if (const auto refusal = core_.AddWorkstation(text::ToWire(name))) ShowRefusal(*refusal);
}

void MainWindow::OnRemoveWorkstation() {
  if (!dialogs_.Ask(kProgramTitleText, "Are you sure you wish to remove this workstation?")) return;
  const QString key = SelectedKey(grdWorkstations_);
  if (key.isNull()) return;
  core_.RemoveWorkstation(key.toLatin1().toStdString());
}

// ---- Doriradu Details tab ----

void MainWindow::OnChangePassword() {
  const bool ok =
      dialogs_.ChangePassword([this](const std::string& oldPassword, const std::string& newPassword,
                                     const std::string& confirmation) {
        return core_.ChangePassword(oldPassword, newPassword, confirmation);
      });
  // The core has already judged the passwords through the callback; this second call tells it that
  // the dialog closed with success.
  if (ok) core_.PasswordDialogAccepted();
}

// "Set Password…" for the selected user; a plain connection is refused before the dialog.
void MainWindow::OnSetUserPassword() {
  const QString key = SelectedKey(grdUsers_);
  if (key.isNull()) return;
  const std::string login = key.toLatin1().toStdString();
  if (const auto refusal = core_.CanSetUserPassword(login)) {
    // A refusal with an empty text still prevents the dialog, but without a message box.
    if (!refusal->text.empty()) ShowRefusal(*refusal);
    return;
  }
  dialogs_.SetUserPassword(text::FromWire(login),
                           [this, login](const std::string&, const std::string& password,
                                         const std::string& confirmation) {
                             return core_.SetUserPassword(login, password, confirmation);
                           });
}

void MainWindow::ShowRefusal(const Refusal& refusal) {
  dialogs_.Message(refusal.icon, text::FromWire(refusal.title), text::FromWire(refusal.text));
}

// Escape ends a login attempt at once.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Without an attempt under way, Escape takes QWidget's usual course.
  if (event->key() == Qt::Key_Escape && core_.LoginUnderWay()) {
    core_.CancelLogin();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close is accepted without a question, and the signal leaves what follows to whoever is
  // connected to it.
  event->accept();
  emit CloseRequested();
}

}  // namespace tovalo::manager::ui
