#include "doriradu/core/PortChange.h"

#include <string>

#include "doriradu/core/SettingLines.h"

namespace tovalo::doriradu {
namespace {

struct PortKind {
  ListenerKind listener;
  std::string_view key;
  std::uint16_t DoriraduSettings::*current;
  std::string_view inUseText;
  std::string_view whom;     // for a listener that fails otherwise
  std::string_view changed;  // the log line's start on success
};

constexpr PortKind kClientPort{ListenerKind::Client, "ServerPort", &DoriraduSettings::clientPort,
                               kClientPortInUseText, "clients", "Changed Server Port to "};
constexpr PortKind kManagerPort{ListenerKind::Manager,          "ServerManagerPort",
                                &DoriraduSettings::managerPort, kManagerPortInUseText,
                                "the Manager",                  "Changed Manager Port to "};
constexpr PortKind kClientTlsPort{ListenerKind::ClientTls,         "ServerTlsPort",
                                  &DoriraduSettings::clientTlsPort, kClientTlsPortInUseText,
                                  "clients over TLS",               "Changed Server TLS Port to "};
constexpr PortKind kManagerTlsPort{
    ListenerKind::ManagerTls,          "ServerManagerTlsPort", &DoriraduSettings::managerTlsPort,
    kManagerTlsPortInUseText,          "the Manager over TLS", "Changed Manager TLS Port to "};

bool Encrypted(ListenerKind kind) {
  return kind == ListenerKind::ClientTls || kind == ListenerKind::ManagerTls;
}

// A listener that must stay closed (plain ports off, or no usable certificate) still takes
// its new port, for when it opens; the log says why it did not.
bool KeptClosed(CoreState& state, const PortKind& kind, std::string_view sent,
                std::uint16_t port) {
  const bool encrypted = Encrypted(kind.listener);
  if (encrypted ? state.options.encryptedPorts : state.settings.plainPorts) return false;
  state.settings.*kind.current = port;
  SetGeneralValue(state.config, kind.key, std::string(sent));
  state.Log(std::string(kind.changed) + std::string(sent) + " (the port stays closed: " +
            (encrypted ? "no usable TLS certificate)" : "PlainPorts is False)"));
  return true;
}

// True when the listener opened on the new port. The host opens the new listener before it
// closes the old one, so a port that cannot be had leaves the server reachable where it
// was: the old port stays in memory and in config.tvl, and the same port sent again later
// is tried again. A port that is current and open only has its text stored as sent.
bool ChangePort(CoreState& state, const PortKind& kind, std::string_view sent, std::uint16_t port) {
  if (KeptClosed(state, kind, sent, port)) return false;
  if (state.settings.*kind.current == port && ListeningFlag(state.listening, kind.listener)) {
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
  ListeningFlag(state.listening, kind.listener) = true;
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

void ChangeClientTlsPort(CoreState& state, std::string_view sent, std::uint16_t port) {
  ChangePort(state, kClientTlsPort, sent, port);
}

void ChangeManagerTlsPort(CoreState& state, std::string_view sent, std::uint16_t port) {
  ChangePort(state, kManagerTlsPort, sent, port);
}

void SwitchPlainPorts(CoreState& state, std::string_view sent, bool on) {
  SetGeneralValue(state.config, "PlainPorts", std::string(sent));
  if (state.settings.plainPorts == on) return;
  state.settings.plainPorts = on;
  if (on) {
    state.Log("PlainPorts is True: the unencrypted ports open");
    for (const PortKind* kind : {&kClientPort, &kManagerPort}) {
      const std::uint16_t port = state.settings.*kind->current;
      ChangePort(state, *kind, std::to_string(port), port);
    }
  } else {
    state.Log("PlainPorts is False: the unencrypted ports close");
    for (const ListenerKind kind : {ListenerKind::Client, ListenerKind::Manager}) {
      state.host.StopListening(kind);
      ListeningFlag(state.listening, kind) = false;
    }
  }
  if (state.manager.hooks.changed) state.manager.hooks.changed();
}

void ShowCritical(CoreState& state, std::string_view title, std::string_view text) {
  if (state.options.headless || !state.manager.hooks.showCritical) {
    state.Log(text);
    return;
  }
  state.manager.hooks.showCritical(std::string(title), std::string(text));
}

}  // namespace tovalo::doriradu
