#pragma once
// The seam between the ports dialog and the remote-management handler: the dialog reads
// the current ports and hands each change over as the operator's own.
#include <cstdint>
#include <string>

namespace tovalo::doriradu::ui {

enum class PortKind { Client, Manager, ClientTls, ManagerTls };

class PortChanger {
 public:
  virtual ~PortChanger() = default;
  virtual std::uint16_t CurrentPort(PortKind kind) const = 0;
  // The change as a "herecomesettings" record from the operator. True when the port was in
  // use: the handler has then told the operator so, and the dialog stays open.
  virtual bool ChangePort(PortKind kind, const std::string& value) = 0;
};

}  // namespace tovalo::doriradu::ui
