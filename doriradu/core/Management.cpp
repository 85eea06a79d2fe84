/*
 * Forwards the calls of the adapter and the operator's windows to the free functions for the
 * manager's connection, records and settings, passing the core state this object points to. It
 * keeps nothing else of its own: the manager name, the port flag, the icon state and the hooks
 * live in the manager part of that state. An object can therefore be used only while the state
 * lives.
 */
#include "doriradu/core/Management.h"

#include "doriradu/core/CoreState.h"
#include "doriradu/core/ManagerConnection.h"
#include "doriradu/core/ManagerRecords.h"
#include "doriradu/core/SettingLines.h"

namespace tovalo::doriradu {

ConnectionId Management::OnConnected(std::string peerAddress, std::string peerHostName,
                                     bool encrypted) {
  return AcceptManager(*state_, std::move(peerAddress), std::move(peerHostName), encrypted);
}

void Management::OnBytes(ConnectionId id, std::string_view bytes) {
  HandleManagerData(*state_, id, bytes);
}

void Management::OnBytesWritten(ConnectionId id) { ManagerBytesWritten(*state_, id); }

void Management::OnClosed(ConnectionId id) { ManagerClosed(*state_, id); }

void Management::HandleRecord(const wire::Record& record, bool fromOperator) {
  HandleManagerRecord(*state_, record, fromOperator);
}

void Management::ApplySettingLine(std::string_view command, std::string_view field1,
                                  std::string_view field2, std::string_view field3) {
  // The qualifier is needed: inside the class the bare name finds this member, which hides the
  // free function that takes the state.
  doriradu::ApplySettingLine(*state_, command, field1, field2, field3);
}

bool Management::portInUse() const { return state_->manager.portInUse; }

void Management::clearPortInUse() { state_->manager.portInUse = false; }

const std::string& Management::managerName() const { return state_->manager.managerName; }

void Management::setManagerName(std::string name) { state_->manager.managerName = std::move(name); }

bool Management::iconShown() const { return state_->manager.iconShown; }

void Management::ShowManagerAddress() { doriradu::ShowManagerAddress(*state_); }

void Management::setHooks(ManagementHooks hooks) { state_->manager.hooks = std::move(hooks); }

}  // namespace tovalo::doriradu
