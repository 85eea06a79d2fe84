#include "doriradu/core/ManagerRecords.h"

#include <memory>
#include <string>
#include <vector>

#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/DirectoryDump.h"
#include "doriradu/core/DirectoryReload.h"
#include "doriradu/core/ManagerConnection.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/OptionsDump.h"
#include "doriradu/core/Saving.h"
#include "doriradu/core/SettingLines.h"
#include "doriradu/core/UserPasswords.h"

namespace tovalo::doriradu {
namespace {

// The end of every handled record: both files saved, the directory rebuilt (which
// broadcasts when the set of users changed), the reload timer on again.
void EndHandling(CoreState& state) {
  SaveConfig(state);
  SaveMobiles(state);
  ReloadDirectory(state);
  StartReloadTimer(state);
}

void SendToLink(CoreState& state, ConnectionId id, const std::string& bytes) {
  if (const ManagerLink* link = FindManagerLink(state, id); link != nullptr && !link->attack)
    state.host.Send(id, bytes);
}

// The dump is built at once; "accepted" follows after a pause, "done" after another.
void AcceptLogin(CoreState& state, ConnectionId id, const std::string& name) {
  if (ManagerLink* link = FindManagerLink(state, id)) link->accepting = true;
  auto dump = std::make_shared<const std::string>(BuildDirectoryDump(state));
  state.scheduler.After(kManagerLoginPause, [&state, id, name, dump] {
    if (ManagerLink* link = FindManagerLink(state, id); link != nullptr && !link->attack) {
      SendToLink(state, id, wire::BuildRecord(wire::kAccepted, *dump));
      SetManagerAccepted(state, *link, true);
      SendPasswordUsers(state);
      state.Log("Accepted remote manager on " + name);
    }
    state.scheduler.After(kManagerLoginPause, [&state, id] {
      SendToLink(state, id, wire::BuildDone());
      EndHandling(state);
    });
  });
}

void RefuseLogin(CoreState& state, ConnectionId id, const std::string& name) {
  if (ManagerLink* link = FindManagerLink(state, id); link != nullptr && !link->attack) {
    SetManagerAccepted(state, *link, false);
    SendToLink(state, id, wire::BuildIncorrectPassword());
  }
  state.Log("Rejected remote manager on " + name + " - password error");
  EndHandling(state);
}

// Each handler ends its handling (EndHandling), at once or when its last step is done.
// A password's handling ends once it is queued, so a check that waits out a guessing delay
// (or is dropped with its connection) never holds the directory rebuild back; its answer
// is handled as a step of its own, with the reload timer off again until that ends.
void HandlePassword(CoreState& state, const wire::Record& record, bool fromOperator) {
  wire::PasswordLogin login = wire::ParsePassword(record);
  state.Log("Validating remote manager on " + login.managerName);
  state.manager.managerName = login.managerName;
  const ManagerLink* link = state.manager.link.get();
  const ConnectionId id = link != nullptr && !fromOperator ? link->id : ConnectionId{};
  std::string name = login.managerName;
  QueuePasswordCheck(state,
                     {id,
                      std::move(login.password),
                      std::move(login.loginPhrase),
                      std::move(login.managerName),
                      {}},
                     [&state, id, name = std::move(name)](bool matches) {
                       state.scheduler.Cancel(state.reloadTimer);
                       if (matches) {
                         AcceptLogin(state, id, name);
                       } else {
                         RefuseLogin(state, id, name);
                       }
                     });
  StartReloadTimer(state);
}

// The body is cut by position (only the command word's length counts); a line of fewer
// than four fields is skipped.
void ApplyUpload(CoreState& state, const wire::Record& record) {
  state.Log("Updating new Tovalo2 settings");
  const std::string body = wire::CutUploadBody(record.raw);
  if (body.empty()) return;
  for (const std::string& text : wire::SplitAt(body, wire::kLineSeparator)) {
    const std::vector<std::string> fields = wire::SplitAt(text, wire::kFieldSeparator);
    if (fields.size() < 4) {
      state.Log("(" + state.manager.managerName + ") Setting line \"" + fields[0] +
                "\" skipped: it has fewer than four fields");
      continue;
    }
    ApplySettingLine(state, fields[0], fields[1], fields[2], fields[3]);
  }
}

void HandleUpload(CoreState& state, const wire::Record& record, bool) {
  ApplyUpload(state, record);
  EndHandling(state);
  SendPasswordUsers(state);
}

void RemoveIfStillConnected(CoreState& state, ConnectionRow& row) {
  RemoveConnection(state, row.id);
  BroadcastUserList(state);
}

void DisconnectUser(CoreState& state, const wire::Record& record) {
  const std::string name(record.field(1));
  state.Log("Disconnecting " + name);
  for (const auto& row : state.table.rows()) {
    if (row->attack || !SameName(row->username, name)) continue;
    state.Log("Disconnecting " + row->username);
    SendToChannel(state, wire::kRejected, row->id.channel, "", "", "");
    ContinueWith(state, row->id, kDisconnectGrace, RemoveIfStillConnected);
    return;
  }
}

void HandleDisconnectUser(CoreState& state, const wire::Record& record, bool) {
  DisconnectUser(state, record);
  EndHandling(state);
}

void HandleOptionsDump(CoreState& state, const wire::Record&, bool) {
  state.Log("Dumping options to remote manager");
  SendOptionsDump(state);
  state.scheduler.After(milliseconds(0), [&state] { EndHandling(state); });
}

using ManagerHandler = void (*)(CoreState&, const wire::Record&, bool fromOperator);

// The records of the manager port, each listed once: the command word as compared (lower
// case), whether the connection must be accepted first (the operator's records need not),
// and the handler. Any other word of an accepted connection only ends its handling.
struct ManagerCommand {
  std::string_view word;
  bool needsAccepted;
  ManagerHandler handler;
};

constexpr ManagerCommand kManagerCommands[] = {
    {wire::kPassword, false, HandlePassword},
    {wire::kHereComeSettingsLower, true, HandleUpload},
    {wire::kDisconnectUser, true, HandleDisconnectUser},
    {wire::kOptionsDump, true, HandleOptionsDump},
};

}  // namespace

void HandleManagerRecord(CoreState& state, const wire::Record& record, bool fromOperator) {
  state.scheduler.Cancel(state.reloadTimer);
  if (!record.wellFormed()) {
    if (!fromOperator) StartManagerAttackResponse(state);
    StartReloadTimer(state);
    return;
  }
  const ManagerLink* link = state.manager.link.get();
  const bool accepted = fromOperator || (link != nullptr && link->accepted);
  const ManagerCommand* command = nullptr;
  for (const ManagerCommand& c : kManagerCommands)
    if (record.isCommand(c.word)) command = &c;
  if (!accepted && (command == nullptr || command->needsAccepted)) {
    StartReloadTimer(state);
    return;
  }
  state.config.ReleaseWriteHold();
  if (command != nullptr) {
    command->handler(state, record, fromOperator);
  } else {
    EndHandling(state);
  }
}

}  // namespace tovalo::doriradu
