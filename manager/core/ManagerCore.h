#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/Record.h"
#include "manager/core/AddUserRules.h"
#include "manager/core/Directory.h"
#include "manager/core/DoriraduReader.h"
#include "manager/core/ManagerHost.h"
#include "manager/core/PasswordRules.h"
#include "manager/core/Refusal.h"

namespace tovalo::manager {

inline constexpr std::string_view kChangePending = "Change pending";
inline constexpr std::string_view kPleaseWait =
    "Please wait while all the Tovalo2 Doriradu settings are retrieved...";
inline constexpr std::string_view kUploading = "Uploading new Tovalo2 Doriradu Settings...";
inline constexpr std::string_view kDone = "Done";
inline constexpr std::string_view kNoDoriradu =
    "There is no Tovalo2 Doriradu at the specified address. Please try again.";
inline constexpr std::string_view kConnectionLostTitle = "Connection Lost";
inline constexpr std::string_view kConnectionLost =
    "The connection to the Tovalo2 Doriradu has been lost. Press OK to exit.";
inline constexpr int kConnectionRefused = 10061;
// From Connect to "done": connecting, the password's check and the directory.
inline constexpr std::chrono::milliseconds kLoginTimeLimit{30'000};
inline constexpr std::string_view kLoginTimedOut =
    "The Tovalo2 Doriradu did not answer within 30 seconds; the connection was closed. Please "
    "check the Doriradu Name and Port (the manager port, not the clients' port).";
inline constexpr std::string_view kLoginCancelled = "The connection attempt was cancelled.";
inline constexpr std::string_view kUploadNotSent =
    "The changes could not be sent: the Tovalo2 Doriradu has taken nothing for 60 seconds. "
    "They are still pending and go as soon as it reads again; press Exit to wait once more, "
    "or Cancel to close the Manager without them.";
// The Doriradu's ports.
inline constexpr int kHighestClientPort = 32767;

enum class Phase {
  LoggedOut,  // the login panel, no connection
  Connecting,
  LoggingIn,  // connected, "password" sent
  Accepted,   // the tab panel, editing not yet allowed
  Editing,    // after "done"
  Exiting,    // Exit: waiting for the uploads to leave
  Ended,
};

// The Doriradu-wide settings the tabs edit.
struct DoriraduSettings {
  bool workstationLimiting = false;
  std::string clientPort;  // as typed
  bool globalBeep = false;
};

// The Manager's behaviour: the login, the Doriradu's records, the grids' rows, the change
// queue and the upload. It never touches a socket or a widget; the host does.
class ManagerCore {
 public:
  explicit ManagerCore(ManagerHost& host, std::string loginPhrase);

  // ---- Login panel ----
  // Starts an attempt; a refusal (empty name or port, a port outside 1 to 65535, an attempt
  // under way) comes back as a text for the login panel and nothing else happens.
  std::optional<std::string> Connect(const std::string& hostName, const std::string& portText,
                                     const std::string& password);
  void OnConnected(const std::string& peerAddress, const std::string& computerName);
  void OnBytes(std::string_view bytes);
  void OnSocketError(int number, const std::string& description);
  void OnClosedByPeer();
  // The Doriradu's certificate was refused (message: why) or not trusted by the user
  // (empty message): back to the login panel, nothing sent.
  void OnTrustRefused(const std::string& message);
  // Escape or the login panel's Cancel: the attempt ends at once, without a message.
  void CancelLogin();
  void OnLoginTimeLimit();
  bool LoginUnderWay() const;

  // ---- Users tab ----
  // Appends "adduser" and a row marked "Add Pending"; the same checks as the dialog.
  std::optional<Refusal> AddUser(AddUserResult user);
  void RemoveUser(std::string_view login);
  // Sends "disconnectuser" with the row's alias at once; queues nothing.
  void DisconnectUser(std::string_view login);
  // The alias editor opens: its keys mark changes pending until a commit keeps them or the
  // editor is abandoned.
  void BeginAliasEdit();
  void AliasKeyPressed();
  // The editor closed without a commit (a refused alias, Escape): changes pending and the
  // status line as they were when it opened.
  void AbandonAliasEdit();
  // Commits the alias editor's text to the row and appends "edituser"; a refused name
  // changes nothing. touchStatus is false for the commit of a lost focus.
  std::optional<Refusal> CommitAlias(std::string_view login, const std::string& alias,
                                     bool touchStatus);

  // ---- Workstations tab ----
  // Nothing happens for an empty name.
  std::optional<Refusal> AddWorkstation(const std::string& name);
  void RemoveWorkstation(std::string_view name);
  void SetWorkstationLimiting(bool on);

  // ---- Doriradu Details tab ----
  void SetGlobalBeep(bool on);
  void ClientPortTyped(const std::string& text);
  // Queues "changepassword" when the dialog's checks pass.
  std::optional<PasswordRefusal> ChangePassword(const std::string& oldPassword,
                                                const std::string& newPassword,
                                                const std::string& confirmation);
  void PasswordDialogAccepted();

  // ---- Users tab: a user's password ----
  // Why "Set Password…" cannot be used now for the row (a plain connection, no such row);
  // nothing when the dialog may open.
  std::optional<Refusal> CanSetUserPassword(std::string_view login) const;
  // Queues "setuserpassword" [login, password, ""] when the dialog's checks pass; an empty
  // password clears the user's password.
  std::optional<PasswordRefusal> SetUserPassword(std::string_view login,
                                                 const std::string& password,
                                                 const std::string& confirmation);
  void RequestOptionsDump();

  // ---- Buttons under the tabs ----
  // Uploads the queue and the five setting lines when changes are pending. False when the
  // upload was refused (a client port the Doriradu cannot use): nothing was sent.
  bool Apply();
  void Cancel();  // also closing the main window
  // Uploads what is pending, then ends once every upload has left.
  void Exit();
  // The Doriradu took nothing of Exit's uploads for the limit: the Manager stays, the
  // changes pending.
  void OnUploadNotSent();

  Phase phase() const { return phase_; }
  const Directory& directory() const { return directory_; }
  const DoriraduSettings& settings() const { return settings_; }
  const std::vector<std::string>& changeQueue() const { return queue_; }
  // Edits not yet uploaded, or an upload that has not left yet.
  bool changesPending() const { return pending_ || unsent_; }
  const std::string& status() const { return status_; }
  bool editingEnabled() const { return editing_; }
  const std::string& peerAddress() const { return peerAddress_; }
  const std::string& loginPassword() const { return loginPassword_; }

 private:
  void HandleRecord(const wire::Record& record);
  void OnAccepted(const wire::Record& record);
  void OnDone();
  void OnIncorrectPassword(const wire::Record& record);
  void EndAttempt(LoginBox select);
  void OnReaderOverflow();
  void ForgetSession();
  void LoseConnection();
  void FillSettings(const wire::DumpSettings& items);
  void SetStatus(std::string_view text);
  void SetEditing(bool on);
  void Queue(std::string line);
  void MarkPending(bool touchStatus = true);
  bool Online() const {
    return phase_ == Phase::Accepted || phase_ == Phase::Editing || phase_ == Phase::Exiting;
  }

  ManagerHost& host_;
  std::string loginPhrase_;
  Phase phase_ = Phase::LoggedOut;
  DoriraduReader reader_;
  Directory directory_;
  DoriraduSettings settings_;
  std::vector<std::string> queue_;
  bool pending_ = false;
  bool unsent_ = false;  // Exit's upload, of which the Doriradu took nothing for the limit
  bool editing_ = false;
  std::string status_;
  std::string peerAddress_;
  std::string loginPassword_;  // the reference of the old-password check
  struct BeforeAliasEdit {
    bool pending;
    std::string status;
  };
  std::optional<BeforeAliasEdit> beforeAliasEdit_;
};

// The client port as the Doriradu can use it (1 to 32767), or nothing.
std::optional<std::uint16_t> ParseClientPort(std::string_view text);
// A TCP port (1 to 65535) written in decimal digits only, or nothing.
std::optional<std::uint16_t> ParseTcpPort(std::string_view text);

}  // namespace tovalo::manager
