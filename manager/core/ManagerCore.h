#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/Record.h"
#include "manager/core/AddUserRules.h"
#include "manager/core/Directory.h"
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
// The Doriradu's ports.
inline constexpr int kHighestClientPort = 32767;

enum class Phase {
  LoggedOut,  // the login panel, no connection
  Connecting,
  LoggingIn,  // connected, "password" sent
  Accepted,   // the tab panel, editing not yet allowed
  Editing,    // after "done"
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

  // ---- Users tab ----
  // Appends "adduser" and a row marked "Add Pending"; the same checks as the dialog.
  std::optional<Refusal> AddUser(AddUserResult user);
  void RemoveUser(std::string_view login);
  // Sends "disconnectuser" with the row's alias at once; queues nothing.
  void DisconnectUser(std::string_view login);
  void AliasKeyPressed();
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
  void Exit();

  Phase phase() const { return phase_; }
  const Directory& directory() const { return directory_; }
  const DoriraduSettings& settings() const { return settings_; }
  const std::vector<std::string>& changeQueue() const { return queue_; }
  bool changesPending() const { return pending_; }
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
  void LoseConnection();
  void FillSettings(const wire::DumpSettings& items);
  void SetStatus(std::string_view text);
  void SetEditing(bool on);
  void Queue(std::string line);
  void MarkPending(bool touchStatus = true);
  bool Online() const { return phase_ == Phase::Accepted || phase_ == Phase::Editing; }

  ManagerHost& host_;
  std::string loginPhrase_;
  Phase phase_ = Phase::LoggedOut;
  wire::RecordReader reader_{0};  // an options dump of a large directory is several MiB
  Directory directory_;
  DoriraduSettings settings_;
  std::vector<std::string> queue_;
  bool pending_ = false;
  bool editing_ = false;
  std::string status_;
  std::string peerAddress_;
  std::string loginPassword_;  // the reference of the old-password check
};

// The client port as the Doriradu can use it (1 to 32767), or nothing.
std::optional<std::uint16_t> ParseClientPort(std::string_view text);
// A TCP port (1 to 65535) written in decimal digits only, or nothing.
std::optional<std::uint16_t> ParseTcpPort(std::string_view text);

}  // namespace tovalo::manager
