#pragma once
// Remote management as the adapter and the operator's windows reach it: the manager
// connection's events, the record handler and the setting lines for the ports and
// initial-users dialogs, and the state the window shows.
#include <string>
#include <string_view>

#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/ManagerState.h"

namespace tovalo::wire {
struct Record;
}

namespace tovalo::doriradu {

class Management {
 public:
  explicit Management(CoreState& state) : state_(&state) {}

  // Events from the manager listener and its connection. Manager connections have channels
  // from kFirstManagerChannel up (IsManagerConnection); the core may close a new one before
  // OnConnected returns.
  ConnectionId OnConnected(std::string peerAddress, std::string peerHostName,
                           bool encrypted = false);
  void OnBytes(ConnectionId id, std::string_view bytes);
  void OnBytesWritten(ConnectionId id);
  void OnClosed(ConnectionId id);

  // The ports dialog: a "herecomesettings" record marked as the operator's. Clear the
  // port-in-use flag before and read it afterwards.
  void HandleRecord(const wire::Record& record, bool fromOperator);
  // The initial-users dialog: one setting line under the acting manager name.
  void ApplySettingLine(std::string_view command, std::string_view field1, std::string_view field2,
                        std::string_view field3);
  bool portInUse() const;
  void clearPortInUse();
  const std::string& managerName() const;
  void setManagerName(std::string name);

  // The manager icon: shown exactly while a Manager is accepted. A click logs its address.
  bool iconShown() const;
  void ShowManagerAddress();

  void setHooks(ManagementHooks hooks);

 private:
  CoreState* state_;
};

}  // namespace tovalo::doriradu
