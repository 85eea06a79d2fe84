#include "doriradu/core/PortChange.h"

#include <string>

#include "doriradu/core/SettingLines.h"

namespace tovalo::doriradu {
namespace {

struct PortKind {
  ListenerKind listener;
  std::string_view key;
  std::uint16_t DoriraduSettings::*current;
  bool ListenerState::*listening;
  std::string_view inUseText;
  std::string_view whom;     // for a listener that fails otherwise
  std::string_view changed;  // the log line's start on success
};

constexpr PortKind kClientPort{
    ListenerKind::Client, "ServerPort", &DoriraduSettings::clientPort, &ListenerState::client,
    kClientPortInUseText, "clients",    "Changed Server Port to "};
constexpr PortKind kManagerPort{ListenerKind::Manager,          "ServerManagerPort",
                                &DoriraduSettings::managerPort, &ListenerState::manager,
                                kManagerPortInUseText,          "the Manager",
                                "Changed Manager Port to "};

// True when the listener opened on the new port. The host opens the new listener before it
// closes the old one, so a port that cannot be had leaves the server reachable where it
// was: the old port stays in memory and in config.tvl, and the same port sent again later
// is tried again. A port that is current and open only has its text stored as sent.
bool ChangePort(CoreState& state, const PortKind& kind, std::string_view sent, std::uint16_t port) {
  if (state.settings.*kind.current == port && state.listening.*kind.listening) {
    SetGeneralValue(state.config, kind.key, std::string(sent));
    return false;
  }
  std::string reason;
  if (!state.host.Listen(kind.listener, port, reason)) {
    if (IsPortInUse(reason)) {
      ShowCritical(state, kAllocatePortTitle, kind.inUseText);
      state.manager.portInUse = true;
    } else {
      state.Log("Cannot listen for " + std::string(kind.whom) + " on port " + std::to_string(port) +
                ": " + reason);
    }
    return false;
  }
  state.listening.*kind.listening = true;
  state.settings.*kind.current = port;
  SetGeneralValue(state.config, kind.key, std::string(sent));
  state.Log(std::string(kind.changed) + std::string(sent));
  if (state.manager.hooks.changed) state.manager.hooks.changed();
  return true;
}

}  // namespace

bool IsPortInUse(std::string_view reason) {
  constexpr std::string_view kInUse = "(10048)";
  return reason.size() >= kInUse.size() && reason.substr(reason.size() - kInUse.size()) == kInUse;
}

void ChangeClientPort(CoreState& state, std::string_view sent, std::uint16_t port) {
  ChangePort(state, kClientPort, sent, port);
}

void ChangeManagerPort(CoreState& state, std::string_view sent, std::uint16_t port) {
  if (ChangePort(state, kManagerPort, sent, port) && state.manager.hooks.storeManagerPort)
    state.manager.hooks.storeManagerPort(port);
}

void ShowCritical(CoreState& state, std::string_view title, std::string_view text) {
  if (state.options.headless || !state.manager.hooks.showCritical) {
    state.Log(text);
    return;
  }
  state.manager.hooks.showCritical(std::string(title), std::string(text));
}

}  // namespace tovalo::doriradu
