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
  auto dump = std::make_shared<const std::string>(BuildDirectoryDump(state));
  state.scheduler.After(kManagerLoginPause, [&state, id, name, dump] {
    if (ManagerLink* link = FindManagerLink(state, id); link != nullptr && !link->attack) {
      SendToLink(state, id, wire::BuildRecord(wire::kAccepted, *dump));
      SetManagerAccepted(state, *link, true);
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

void HandlePassword(CoreState& state, const wire::Record& record, bool fromOperator) {
  wire::PasswordLogin login = wire::ParsePassword(record);
  state.Log("Validating remote manager on " + login.managerName);
  state.manager.managerName = login.managerName;
  const ManagerLink* link = state.manager.link.get();
  const ConnectionId id = link != nullptr && !fromOperator ? link->id : ConnectionId{};
  std::string name = login.managerName;
  QueuePasswordCheck(state,
                     {id, std::move(login.password), std::move(login.loginPhrase),
                      std::move(login.managerName), {}},
                     [&state, id, name = std::move(name)](bool matches) {
                       if (matches) {
                         AcceptLogin(state, id, name);
                       } else {
                         RefuseLogin(state, id, name);
                       }
                     });
}

// The body is cut by position (only the command word's length counts); a line of fewer
// than four fields is skipped.
void HandleUpload(CoreState& state, const wire::Record& record) {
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

void RemoveIfStillConnected(CoreState& state, ConnectionRow& row) {
  RemoveConnection(state, row.id);
  BroadcastUserList(state);
}

void HandleDisconnectUser(CoreState& state, const wire::Record& record) {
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

void HandleOptionsDump(CoreState& state) {
  state.Log("Dumping options to remote manager");
  SendOptionsDump(state);
  state.scheduler.After(milliseconds(0), [&state] { EndHandling(state); });
}

}  // namespace

void HandleManagerRecord(CoreState& state, const wire::Record& record, bool fromOperator) {
  state.scheduler.Cancel(state.reloadTimer);
  if (!record.wellFormed()) {
    if (!fromOperator) StartManagerAttackResponse(state);
    StartReloadTimer(state);
    return;
  }
  const ManagerLink* link = state.manager.link.get();
  const bool accepted = link != nullptr && link->accepted;
  if (!fromOperator && !accepted && !record.isCommand(wire::kPassword)) {
    StartReloadTimer(state);
    return;
  }
  state.config.ReleaseWriteHold();
  if (record.isCommand(wire::kPassword)) {
    HandlePassword(state, record, fromOperator);  // its end comes with the check's answer
  } else if (record.isCommand(wire::kOptionsDump)) {
    HandleOptionsDump(state);
  } else {
    if (record.isCommand(wire::kHereComeSettingsLower)) HandleUpload(state, record);
    if (record.isCommand(wire::kDisconnectUser)) HandleDisconnectUser(state, record);
    EndHandling(state);
  }
}

}  // namespace tovalo::doriradu
