/*
 * Adapts the core to the interfaces the windows use. The two queue sources read their queue
 * directly by row and pass its changes on without kind or position, so a listener learns only that
 * something changed. The port changer reads ports from the settings but changes them through a
 * management record.
 */
#include "doriradu/ui/CoreBindings.h"

#include "common/wire/ManagerMessages.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"
#include "doriradu/core/GeneralSettings.h"
#include "doriradu/core/Management.h"
#include "doriradu/core/PortChange.h"

namespace tovalo::doriradu::ui {

std::string QueuedMessagesSource::Column(std::size_t row, int column) const {
  const QueuedMessage& entry = list_.at(row);
  switch (column) {
    case 0:
      return entry.time;
    case 1:
      return entry.to;
    case 2:
      return entry.from;
    default:
      return {};
  }
}

void QueuedMessagesSource::SetOnChange(std::function<void()> onChange) {
  // An empty function has to clear the callback: wrapped in the lambda it would count as set and
  // throw std::bad_function_call when called.
  if (!onChange) return list_.setOnChange(nullptr);
  list_.setOnChange([onChange = std::move(onChange)](QueueChange, std::size_t) { onChange(); });
}

std::string MobileQueueSource::Column(std::size_t row, int column) const {
  const MobileMessage& entry = queue_.at(row);
  return column == 0 ? entry.to : column == 1 ? entry.from : std::string();
}

void MobileQueueSource::SetOnChange(std::function<void()> onChange) {
  if (!onChange) return queue_.setOnChange(nullptr);
  queue_.setOnChange(
      [onChange = std::move(onChange)](MobileQueueChange, std::size_t) { onChange(); });
}

std::uint16_t ManagementPortChanger::CurrentPort(PortKind kind) const {
  const DoriraduSettings& settings = core_.settings();
  switch (kind) {
    case PortKind::Client:
      return settings.clientPort;
    case PortKind::Manager:
      return settings.managerPort;
    case PortKind::ClientTls:
      return settings.clientTlsPort;
    case PortKind::ManagerTls:
      // Leaves the switch for the return below, which also ends the function for a value outside
      // the enum.
      break;
  }
  return settings.managerTlsPort;
}

bool ManagementPortChanger::ChangePort(PortKind kind, const std::string& value) {
  const std::string_view setting = kind == PortKind::Client    ? wire::setting::kServerPort
                                   : kind == PortKind::Manager ? wire::setting::kServerManagerPort
                                   : kind == PortKind::ClientTls ? kServerTlsPortLine
                                                                 : kServerManagerTlsPortLine;
  const std::string body = wire::BuildLine(setting, value) + wire::kLineSeparator;
  std::vector<wire::Record> records = wire::RecordReader().Feed(wire::BuildUploadRecord(body));
  // No complete record came out, so no change was tried.
  if (records.empty()) return false;
  Management management = core_.management();
  // Cleared first, so the flag read below tells of this change only; true means the port was in
  // use.
  management.clearPortInUse();
  management.HandleRecord(records.front(), true);
  return management.portInUse();
}

}  // namespace tovalo::doriradu::ui
