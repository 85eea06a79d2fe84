/*
 * Runs the Manager as a state machine: the host reports connections, bytes, errors and button
 * presses, and phase_ decides whether each event still counts. Received bytes pass through reader_
 * to HandleRecord, which fills directory_ and settings_ and opens editing at "done". An edit
 * changes the local copy at once and sets pending_, and edits to users, workstations and passwords
 * also append a line to queue_. Apply, or Exit through it, sends the queue and the current
 * settings as one record. Before "done" a failure leads back to the login panel through
 * EndAttempt, though a connection lost once the tabs are shown ends the program.
 */
#include "manager/core/ManagerCore.h"

#include "common/wire/PasswordMessages.h"

#include <charconv>

#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "manager/core/NameRules.h"

namespace tovalo::manager {
namespace {

namespace setting = wire::setting;

// Builds the number digit by digit: "443" gives 4, 44, 443. Nine digits at most keep the value at
// 999999999, which fits an int, so the multiplication cannot overflow. Signs and blanks are
// refused, while leading zeros pass: "00080" is 80.
std::optional<int> DecimalNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "64 KiB", "64 MiB": how the reader's bounds are told.
std::string SizeText(std::size_t bytes) {
  // The larger unit is tried first because every whole MiB is also a whole number of KiB: 64 << 20
  // would otherwise read "65536 KiB". 65536 bytes fail this test and become "64 KiB" in the next.
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

}  // namespace

std::optional<std::uint16_t> ParseTcpPort(std::string_view text) {
  const std::optional<int> value = DecimalNumber(text);
  if (!value || *value < 1 || *value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint16_t> ParseClientPort(std::string_view text) {
  const std::optional<int> value = DecimalNumber(text);
  if (!value || *value < 1 || *value > kHighestClientPort) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

ManagerCore::ManagerCore(ManagerHost& host, std::string loginPhrase)
    : host_(host), loginPhrase_(std::move(loginPhrase)) {}

// ---- Login ----

std::optional<std::string> ManagerCore::Connect(const std::string& hostName,
                                                const std::string& portText,
                                                const std::string& password) {
  // A running session is refused here too, not just a login under way; EndAttempt is what brings
  // the phase back to LoggedOut.
  if (phase_ != Phase::LoggedOut) return "A connection attempt is already under way.";
  if (hostName.empty()) return "Please enter the name or address of the Tovalo2 Doriradu.";
  if (portText.empty()) return "Please enter the Doriradu's manager port.";
  const std::optional<std::uint16_t> port = ParseTcpPort(portText);
  if (!port) return "The Doriradu Port must be a number from 1 to 65535.";
  // The phase moves before the host is called, since OnConnected and the error handlers ignore
  // events that find it still LoggedOut.
  phase_ = Phase::Connecting;
  // Kept beyond this call: OnConnected sends it, and ChangePassword later compares the typed old
  // password with it.
  loginPassword_ = password;
  reader_.Restart();
  host_.ShowLoginNote("");
  host_.ShowLoginAttempt(true);
  host_.StartLoginTimer(kLoginTimeLimit);
  host_.OpenConnection(hostName, *port);
  host_.SetBusy(true);
  host_.StoreManagerPort(portText);
  SetStatus(kPleaseWait);
  return std::nullopt;
}

void ManagerCore::OnConnected(const std::string& peerAddress, const std::string& computerName) {
  if (phase_ != Phase::Connecting) return;
  phase_ = Phase::LoggingIn;
  host_.Send(wire::BuildPassword(loginPassword_, loginPhrase_, computerName));
  peerAddress_ = peerAddress;
}

// Accepted counts as under way although the tabs are already shown, so the time limit and
// CancelLogin still apply until "done" arrives.
bool ManagerCore::LoginUnderWay() const {
  return phase_ == Phase::Connecting || phase_ == Phase::LoggingIn || phase_ == Phase::Accepted;
}

void ManagerCore::OnBytes(std::string_view bytes) {
  if (phase_ != Phase::LoggingIn && !Online()) return;
  // Feed returns false only past a bound. When a handler ends the attempt, the reader is restarted
  // and Feed returns true, so no overflow message follows a refused password.
  if (!reader_.Feed(bytes, [this](wire::Record record) { HandleRecord(record); }))
    OnReaderOverflow();
}

// A peer past the reader's bound is closed; the login panel is usable again.
void ManagerCore::OnReaderOverflow() {
  // The text must be complete before EndAttempt, which restarts the reader and so clears
  // overflow(), and may also forget the pending changes mentioned below.
  std::string text = reader_.overflow() == DoriraduReader::Overflow::BeforeLogin
                         ? "The Doriradu sent more than " + SizeText(reader_.loginLimit()) +
                               " before it accepted the password; the connection was closed."
                         : "The Doriradu sent more than " + SizeText(reader_.recordLimit()) +
                               " in one record; the connection was closed.";
  if (changesPending()) text += " The changes not yet applied were not sent.";
  EndAttempt(LoginBox::Password);
  host_.ShowMessage(MessageIcon::Critical, kProgramTitle, text);
}

void ManagerCore::HandleRecord(const wire::Record& record) {
  if (!record.wellFormed()) return;  // a record of fewer than four fields means nothing
  if (record.isCommand("accepted")) {
    OnAccepted(record);
  } else if (record.isCommand("done")) {
    OnDone();
  } else if (record.isCommand("incorrectpassword")) {
    OnIncorrectPassword(record);
  } else if (record.isCommand("connectedusers")) {
    if (!Online()) return;
    // Here a login name matches as well as an alias, whereas Fill marks the rows of the first dump
    // by alias alone.
    directory_.MarkConnected(wire::ParseConnectedUsers(record), true);
    host_.ConnectedChanged();
  } else if (record.isCommand(wire::kPasswordUsers)) {
    if (!Online()) return;
    directory_.MarkPasswords(wire::ParsePasswordUsers(record));
    host_.DirectoryChanged();
  } else if (record.isCommand("optionsdump")) {
    if (Online()) host_.SaveOptionsDump(std::string(record.field(1)));
  }
}

void ManagerCore::OnAccepted(const wire::Record& record) {
  if (phase_ != Phase::LoggingIn) return;  // the grids are filled once per connection
  phase_ = Phase::Accepted;
  // Records are handed over one by one, so those behind "accepted" in the same bytes are already
  // measured by the record bound.
  reader_.LoginAccepted();
  host_.ShowTabPanel();
  const wire::DirectoryDump dump = wire::ParseManagerAccepted(record);
  directory_.Fill(dump);
  FillSettings(dump.settings);
  host_.DirectoryChanged();
  host_.SetBusy(false);
}

void ManagerCore::FillSettings(const wire::DumpSettings& items) {
  // Only the exact text "True" switches a setting on; any other value leaves it off.
  settings_.workstationLimiting = items[wire::kWorkstationLimitingItem] == "True";
  // The port stays text, as it is shown and typed, and is not checked until Apply.
  settings_.clientPort = items[wire::kClientPortItem];
  settings_.globalBeep = items[wire::kGlobalBeepItem] == "True";
  pending_ = false;  // filling is not an edit
}

void ManagerCore::OnDone() {
  // A "done" before "accepted", or a second one, is ignored, so editing never opens on grids that
  // were not filled.
  if (phase_ != Phase::Accepted) return;
  phase_ = Phase::Editing;
  host_.StopLoginTimer();
  host_.ShowLoginAttempt(false);
  SetEditing(true);
  SetStatus("");
}

// The Doriradu supplies both the title and the text of the message, in fields 1 and 2.
void ManagerCore::OnIncorrectPassword(const wire::Record& record) {
  if (phase_ != Phase::LoggingIn) return;
  EndAttempt(LoginBox::Password);
  host_.ShowMessage(MessageIcon::Information, std::string(record.field(1)),
                    std::string(record.field(2)));
}

void ManagerCore::CancelLogin() {
  if (!LoginUnderWay()) return;
  EndAttempt(LoginBox::Password);
  host_.ShowLoginNote(std::string(kLoginCancelled));
}

void ManagerCore::OnLoginTimeLimit() {
  if (!LoginUnderWay()) return;
  EndAttempt(LoginBox::Name);
  host_.ShowMessage(MessageIcon::Critical, kProgramTitle, std::string(kLoginTimedOut));
}

// Back to a usable login panel: the Manager closes the connection itself. A session that
// had begun is forgotten; a new login fills the tabs again.
void ManagerCore::EndAttempt(LoginBox select) {
  // Has to be read before the phase changes: LoggedOut is not Online, so a later test would leave
  // the old session's rows in place.
  const bool tabsShown = Online();
  phase_ = Phase::LoggedOut;
  // Besides dropping buffered bytes, this stops a Feed that is still running, so later records of
  // the same bytes are not handled for a closed connection.
  reader_.Restart();
  host_.StopLoginTimer();
  host_.CloseConnection();
  if (tabsShown) {
    ForgetSession();
    host_.ShowLoginPanel();
  }
  host_.SetBusy(false);
  host_.ShowLoginAttempt(false);
  host_.SelectLoginBox(select);
}

// Unsent edits go with the queue. The login password stays until the next Connect overwrites it.
void ManagerCore::ForgetSession() {
  directory_ = Directory();
  settings_ = DoriraduSettings();
  beforeAliasEdit_.reset();
  queue_.clear();
  pending_ = false;
  unsent_ = false;
  peerAddress_.clear();
  SetEditing(false);
  SetStatus("");
  host_.DirectoryChanged();
}

void ManagerCore::OnSocketError(int number, const std::string& description) {
  if (Online()) {
    LoseConnection();
    return;
  }
  // An error that arrives late, after a cancel or once the Manager has ended, is dropped without a
  // message.
  if (phase_ != Phase::Connecting && phase_ != Phase::LoggingIn) return;
  EndAttempt(LoginBox::Name);
  if (number == kConnectionRefused) {
    host_.ShowMessage(MessageIcon::Critical, kProgramTitle, std::string(kNoDoriradu));
  } else {
    host_.ShowMessage(MessageIcon::Critical, kProgramTitle,
                      "Error " + std::to_string(number) + "\r\n\r\n" + description);
  }
}

void ManagerCore::OnTrustRefused(const std::string& message) {
  // The certificate is judged while still Connecting, before OnConnected has sent the password.
  if (phase_ != Phase::Connecting) return;
  EndAttempt(LoginBox::Name);
  if (!message.empty()) host_.ShowMessage(MessageIcon::Critical, kProgramTitle, message);
}

void ManagerCore::OnClosedByPeer() {
  if (Online()) {
    LoseConnection();
  } else if (phase_ == Phase::Connecting || phase_ == Phase::LoggingIn) {
    EndAttempt(LoginBox::Password);
    host_.ShowMessage(MessageIcon::Critical, std::string(kConnectionLostTitle),
                      "The Tovalo2 Doriradu closed the connection before the login ended.");
  }
}

void ManagerCore::LoseConnection() {
  // Set before the message is shown, so that further socket events arriving meanwhile find neither
  // an online session nor a login and do nothing.
  phase_ = Phase::Ended;
  host_.StopLoginTimer();
  host_.ShowMessage(MessageIcon::Critical, std::string(kConnectionLostTitle),
                    std::string(kConnectionLost));
  host_.EndProgram();
}

// ---- Edits ----

void ManagerCore::SetStatus(std::string_view text) {
  status_ = text;
  // The second argument is true for the "Change pending" text alone, which lets the host show that
  // state differently.
  host_.ShowStatus(status_, status_ == kChangePending);
}

void ManagerCore::SetEditing(bool on) {
  editing_ = on;
  host_.EnableEditing(on);
}

void ManagerCore::Queue(std::string line) { queue_.push_back(std::move(line)); }

void ManagerCore::MarkPending(bool touchStatus) {
  pending_ = true;
  if (touchStatus) SetStatus(kChangePending);
}

std::optional<Refusal> ManagerCore::AddUser(AddUserResult user) {
  // The check may fill an empty alias with the user name, so the queued line and the new row below
  // both use the completed user.
  if (std::optional<Refusal> refusal = CheckNewUser(directory_, user)) return refusal;
  const std::string sms = user.sms ? "Yes" : "No";
  MarkPending();
  Queue(wire::BuildLine(setting::kAddUser, user.login, user.alias, sms));
  directory_.AddUser({user.login, user.alias, sms, std::string(kAddPending)});
  host_.DirectoryChanged();
  return std::nullopt;
}

void ManagerCore::RemoveUser(std::string_view login) {
  // An unknown login queues nothing and leaves the pending state alone.
  if (!directory_.FindUser(login)) return;
  Queue(wire::BuildLine(setting::kRemoveUser, login));
  directory_.RemoveUser(login);
  host_.DirectoryChanged();
  MarkPending();
}

void ManagerCore::DisconnectUser(std::string_view login) {
  const UserRow* row = directory_.FindUser(login);
  // The row is found by login, but the request names the user by alias.
  if (!row || !Online()) return;
  host_.Send(wire::BuildDisconnectUser(row->alias));
}

// Takes a snapshot because each key press marks changes pending before anything is committed. If
// the editor opens with nothing pending and the status "Done", a key turns that into "Change
// pending" and AbandonAliasEdit restores both.
void ManagerCore::BeginAliasEdit() { beforeAliasEdit_ = BeforeAliasEdit{pending_, status_}; }

void ManagerCore::AliasKeyPressed() { MarkPending(); }

void ManagerCore::AbandonAliasEdit() {
  // Without a snapshot there is nothing to undo; CommitAlias drops it, so closing the editor after
  // a commit keeps the change pending.
  if (!beforeAliasEdit_) return;
  pending_ = beforeAliasEdit_->pending;
  if (status_ != beforeAliasEdit_->status) SetStatus(beforeAliasEdit_->status);
  beforeAliasEdit_.reset();
}

std::optional<Refusal> ManagerCore::CommitAlias(std::string_view login, const std::string& alias,
                                                bool touchStatus) {
  const UserRow* row = directory_.FindUser(login);
  if (!row) return std::nullopt;
  // A refusal returns with the snapshot intact, so the editor can still be abandoned afterwards.
  if (std::string problem = NameProblem(NameRole::Alias, alias); !problem.empty())
    return Refusal{MessageIcon::Critical, kProgramTitle, std::move(problem)};
  // The "edituser" line carries the sms value along with the alias, so the row's present value is
  // sent back unchanged.
  const std::string sms = row->sms;
  beforeAliasEdit_.reset();
  directory_.SetAlias(login, alias);
  Queue(wire::BuildLine(setting::kEditUser, login, alias, sms));
  host_.DirectoryChanged();
  if (touchStatus) {
    MarkPending();
  } else {
    MarkPending(false);
  }
  return std::nullopt;
}

std::optional<Refusal> ManagerCore::AddWorkstation(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // Tested before the name rules, so a name already listed is reported as existing whatever else
  // is wrong with it.
  if (directory_.HasWorkstation(name))
    return Refusal{MessageIcon::Critical, kProgramTitle,
                   "The workstation that you entered already exists."};
  if (std::string problem = NameProblem(NameRole::Workstation, name); !problem.empty())
    return Refusal{MessageIcon::Critical, kProgramTitle, std::move(problem)};
  MarkPending();
  Queue(wire::BuildLine(setting::kAddWorkstation, name));
  directory_.AddWorkstation(name);
  host_.DirectoryChanged();
  return std::nullopt;
}

void ManagerCore::RemoveWorkstation(std::string_view name) {
  if (!directory_.RemoveWorkstation(name)) return;
  Queue(wire::BuildLine(setting::kRemoveWorkstation, name));
  host_.DirectoryChanged();
  MarkPending();
}

// No line is queued for a setting: Apply reads settings_ when it builds the upload, so only the
// last value is sent.
void ManagerCore::SetWorkstationLimiting(bool on) {
  settings_.workstationLimiting = on;
  MarkPending();
}

void ManagerCore::SetGlobalBeep(bool on) {
  settings_.globalBeep = on;
  MarkPending();
}

// Half-typed or empty text is accepted here; Apply is where an unusable port is refused.
void ManagerCore::ClientPortTyped(const std::string& text) {
  settings_.clientPort = text;
  pending_ = true;  // the status line is left alone
}

std::optional<PasswordRefusal> ManagerCore::ChangePassword(const std::string& oldPassword,
                                                           const std::string& newPassword,
                                                           const std::string& confirmation) {
  // The reference is the password of this login until Apply replaces it, so a second change made
  // before the upload must still give the old one.
  if (auto refusal = CheckPasswordChange(loginPassword_, oldPassword, newPassword, confirmation))
    return refusal;
  Queue(wire::BuildLine(setting::kChangePassword, newPassword));
  // The status line waits for PasswordDialogAccepted.
  pending_ = true;
  return std::nullopt;
}

void ManagerCore::PasswordDialogAccepted() { SetStatus(kChangePending); }

// A missing session or row gives a refusal without text, while a plain connection gets an
// explanation.
std::optional<Refusal> ManagerCore::CanSetUserPassword(std::string_view login) const {
  if (!Online()) return Refusal{MessageIcon::Critical, kProgramTitle, {}};
  // The Doriradu ignores the line on a plain connection; the password would also have
  // crossed the network in the clear.
  if (!host_.Encrypted())
    return Refusal{MessageIcon::Critical, kProgramTitle, std::string(kPlainConnectionPassword)};
  if (!directory_.FindUser(login)) return Refusal{MessageIcon::Critical, kProgramTitle, {}};
  return std::nullopt;
}

std::optional<PasswordRefusal> ManagerCore::SetUserPassword(std::string_view login,
                                                            const std::string& password,
                                                            const std::string& confirmation) {
  // Asked again on commit, as the session or the row may have changed since the dialog was allowed
  // to open.
  if (auto refusal = CanSetUserPassword(login)) return PasswordRefusal{*refusal, PasswordBox::New};
  if (auto refusal = CheckUserPassword(password, confirmation)) return refusal;
  Queue(wire::BuildSetUserPasswordLine(login, password));
  MarkPending();
  return std::nullopt;
}

// The answer comes back later as an "optionsdump" record, which HandleRecord passes to the host to
// save.
void ManagerCore::RequestOptionsDump() {
  if (Online()) host_.Send(wire::BuildOptionsDumpRequest());
}

// ---- Upload ----

bool ManagerCore::Apply() {
  // Nothing to send, or nowhere to send it. An upload that has not left yet goes on its own.
  if (!pending_ || (phase_ != Phase::Editing && phase_ != Phase::Exiting)) return true;
  // Checked before anything is touched, so a refusal keeps the queue and the pending mark for
  // another try. "40000" is a valid TCP port but lies above 32767 and stops the upload here.
  if (!ParseClientPort(settings_.clientPort)) {
    SetStatus("The Doriradu Port must be a number from 1 to " + std::to_string(kHighestClientPort) +
              "; nothing was uploaded.");
    return false;
  }
  SetEditing(false);
  SetStatus(kUploading);
  // A queued password change becomes the new reference for the old-password check, and the host is
  // told of it. With two such lines in the queue the later one wins. The size test guards the read
  // of fields[1].
  for (const std::string& line : queue_) {
    const std::vector<std::string> fields = wire::SplitAt(line, wire::kFieldSeparator);
    if (fields.size() > 1 && LowerAscii(fields[0]) == setting::kChangePassword) {
      loginPassword_ = fields[1];
      host_.SetLoginPassword(loginPassword_);
    }
  }
  // The settings go with each upload, even when only a user was edited, and an upload with an
  // empty queue still carries them.
  wire::UploadSettings upload;
  upload.workstationLimiting = settings_.workstationLimiting;
  upload.clientPort = settings_.clientPort;
  upload.globalBeep = settings_.globalBeep;
  host_.Send(wire::BuildUploadRecord(wire::BuildUploadBody(queue_, upload)));
  SetStatus(kDone);
  // Cleared only after the record has been built and handed to the host, so the next Apply does
  // not repeat these lines.
  queue_.clear();
  SetEditing(true);
  pending_ = false;
  return true;
}

void ManagerCore::Cancel() {
  // Pending changes are dropped without an upload, and a second call does nothing.
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Ended;
  host_.StopLoginTimer();
  host_.CloseConnection();
  host_.EndProgram();
}

void ManagerCore::Exit() {
  if (phase_ == Phase::Ended || phase_ == Phase::Exiting) return;
  // Apply sends nothing outside Editing and Exiting, so there is no upload to wait for and the
  // program ends directly.
  if (phase_ != Phase::Editing) {
    phase_ = Phase::Ended;
    host_.StopLoginTimer();
    host_.EndProgram();
    return;
  }
  if (pending_ && !Apply()) return;  // the refusal is on the status line; nothing is lost
  phase_ = Phase::Exiting;
  // Must follow Apply, which switches editing back on when it finishes.
  SetEditing(false);
  host_.EndProgram();
}

void ManagerCore::OnUploadNotSent() {
  if (phase_ != Phase::Exiting) return;
  phase_ = Phase::Editing;
  // Apply has already cleared pending_ and the queue, so this flag alone keeps changesPending()
  // true. Since pending_ stays false, another Exit without new edits just waits again and does not
  // build the upload a second time.
  unsent_ = true;
  SetEditing(true);
  SetStatus(kChangePending);
  host_.ShowMessage(MessageIcon::Critical, kProgramTitle, std::string(kUploadNotSent));
}

}  // namespace tovalo::manager
