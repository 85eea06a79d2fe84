#include "doriradu/core/Validation.h"

#include <memory>
#include <string>

#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/BlobStorage.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/Delivery.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/PeerLog.h"
#include "doriradu/core/RecordHandler.h"
#include "doriradu/core/Saving.h"
#include "doriradu/core/UserPasswords.h"

namespace tovalo::doriradu {
namespace {

struct LoginAttempt {
  std::string login;        // as the client sent it
  std::string workstation;  // as the client sent it
  std::string alias;        // from the directory
  std::string section;      // the user's section name as written
  bool issueToken = false;  // logged in with a password: a token follows "accepted"
};
using Attempt = std::shared_ptr<const LoginAttempt>;

void Refuse(CoreState& state, ConnectionId id, const std::string& reason) {
  SendToConnection(state, id, wire::BuildRejected(reason));
  RemoveAfterPendingEvents(state, id);  // no broadcast
}

void AfterPause(CoreState& state, ConnectionRow& row) {
  DeliverQueuedMessages(state, row.id);
  FinishHandling(state, row.id);
}

void NotifyUsers(CoreState& state, ConnectionRow& row, const Attempt& attempt) {
  state.Log("Notifying users of " + attempt->alias + "'s connection");
  SendSharedToConnection(state, row.id, CurrentUserList(state));
  StartBroadcastTimer(state);
  ContinueWith(state, row.id, kPauseBeforeDelivery, AfterPause);
}

// A blob from the file cannot be allowed to end the record or add fields to it.
std::string FieldSafe(const std::string& blob) {
  return text::MakeSafe(text::FieldKind::RecordField, blob);
}

void Accept(CoreState& state, ConnectionRow& row, const Attempt& attempt) {
  state.Log("Accepted " + attempt->login + " under the alias " + attempt->alias);
  row.ResetTimeout();
  state.scheduler.Cancel(row.loginTimer);
  state.table.Accept(row, attempt->alias, attempt->workstation, attempt->login);

  state.config.ReleaseWriteHold();
  const std::string settings = ReadUserBlob(state.config, attempt->section, kSettingsKey);
  const std::string messages = ReadUserBlob(state.config, attempt->section, kMessagesKey);
  SaveConfig(state);
  SendToConnection(state, row.id,
                   wire::BuildAccepted(FieldSafe(settings), FieldSafe(messages),
                                       state.settings.beep, attempt->alias));
  if (attempt->issueToken) IssueToken(state, row, attempt->section, attempt->workstation);
  ContinueWith(state, row.id, milliseconds(0),
               [attempt](CoreState& s, ConnectionRow& r) { NotifyUsers(s, r, attempt); });
}

void CheckWorkstation(CoreState& state, ConnectionRow& row, const Attempt& attempt) {
  if (state.settings.workstationLimiting &&
      !state.config.directory().HasWorkstation(attempt->workstation)) {
    LogFromPeer(state, row.peerAddress,
                "Rejected " + attempt->login + " from the workstation " + attempt->workstation);
    Refuse(state, row.id, wire::InvalidWorkstationText());
    return;
  }
  Accept(state, row, attempt);
}

// The first other accepted row under the same alias, in table order.
const ConnectionRow* OtherRowOfAlias(const CoreState& state, const ConnectionRow& row,
                                     const std::string& alias) {
  for (const ConnectionRow* other : state.table.AcceptedRowsNamed(alias))
    if (other != &row && other->usable()) return other;
  return nullptr;
}

// A stale row of the same user at the same workstation goes (pending events are handled
// after each); the same user at another workstation refuses this login.
void ReplaceStaleRows(CoreState& state, ConnectionRow& row, const Attempt& attempt) {
  const ConnectionRow* other = OtherRowOfAlias(state, row, attempt->alias);
  if (other == nullptr) {
    CheckWorkstation(state, row, attempt);
    return;
  }
  if (SameName(other->workstation, attempt->workstation)) {
    state.Log("Removing old reference for " + other->username);
    // The old client learns why, so it stops logging in again by itself; the close lets
    // the record out first. No broadcast.
    const ConnectionId stale = other->id;
    SendToConnection(state, stale, wire::BuildReplaced(attempt->workstation));
    RemoveConnection(state, stale);
    ContinueWith(state, row.id, milliseconds(0),
                 [attempt](CoreState& s, ConnectionRow& r) { ReplaceStaleRows(s, r, attempt); });
    return;
  }
  const std::string elsewhere = other->workstation;
  LogFromPeer(state, row.peerAddress, attempt->login + " was already logged on at " + elsewhere);
  Refuse(state, row.id, wire::AlreadyLoggedInText(elsewhere));
}

}  // namespace

void Validate(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  wire::Iam iam = wire::ParseIam(record);
  const wire::Credential credential = wire::ParseIamCredential(record);
  row.busy = true;
  LogFromPeer(state, row.peerAddress, "Validating " + iam.login + "'s connection request");
  const DirectoryUser* user = state.config.directory().FindUser(iam.login);
  if (user == nullptr) {
    SendToConnection(state, row.id, wire::BuildRejected(wire::NotRegisteredText(iam.login)));
    LogFromPeer(state, row.peerAddress, "Rejected " + iam.login + "'s connection request");
    RemoveAfterPendingEvents(state, row.id);
    return;
  }
  LoginAttempt attempt{std::move(iam.login), std::move(iam.workstation), user->alias, user->login};
  const std::string section = attempt.section, workstation = attempt.workstation;
  VerifyCredential(state, row, section, workstation, credential,
                   [attempt = std::move(attempt)](CoreState& s, ConnectionRow& r, bool issueToken) {
                     LoginAttempt verified = attempt;
                     verified.issueToken = issueToken;
                     ReplaceStaleRows(s, r,
                                      std::make_shared<const LoginAttempt>(std::move(verified)));
                   });
}

}  // namespace tovalo::doriradu
