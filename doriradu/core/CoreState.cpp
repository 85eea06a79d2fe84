/*
 * Builds the shared state around one Host and lets the other parts schedule work on a connection.
 * A delayed step keeps a ConnectionId, not a row, and finds the row again when its timer fires.
 */
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {
namespace {

ini::IniTab& EngineOf(const CoreOptions& options) {
  return options.iniEngine != nullptr ? *options.iniEngine : ini::ProcessIniTab();
}

}  // namespace

TimerHandle Scheduler::After(milliseconds delay, std::function<void()> fn) {
  return host_.Schedule(delay, std::move(fn));
}

void Scheduler::Cancel(TimerHandle& handle) {
  // Clearing the handle after the cancel makes a second call with it do nothing.
  if (handle == 0) return;
  host_.Cancel(handle);
  handle = 0;
}

// The scheduler and the log's clock keep references to the Host, so it must outlive this state.
// config reads options, not optionsIn, which has been moved from by then; this needs options
// declared before config.
CoreState::CoreState(Host& hostIn, CoreOptions optionsIn)
    : host(hostIn),
      options(std::move(optionsIn)),
      scheduler(hostIn),
      log([&hostIn] { return hostIn.Now(); }),
      config(options.dataDir, EngineOf(options)) {}

void ContinueWith(CoreState& state, ConnectionId id, milliseconds delay,
                  std::function<void(CoreState&, ConnectionRow&)> fn) {
  state.scheduler.After(delay, [&state, id, fn = std::move(fn)] {
    ConnectionRow* row = state.table.Find(id);
    if (row != nullptr && row->usable()) fn(state, *row);
  });
}

bool& ListeningFlag(ListenerState& listening, ListenerKind kind) {
  switch (kind) {
    case ListenerKind::Client:
      return listening.client;
    case ListenerKind::Manager:
      return listening.manager;
    case ListenerKind::ClientTls:
      return listening.clientTls;
    case ListenerKind::ManagerTls:
      break;
  }
  // ManagerTls breaks out to here, so the function returns a flag on every path.
  return listening.managerTls;
}

std::string_view ListenerWhom(ListenerKind kind) {
  switch (kind) {
    case ListenerKind::Client:
      return "clients";
    case ListenerKind::Manager:
      return "the Manager";
    case ListenerKind::ClientTls:
      return "clients over TLS";
    case ListenerKind::ManagerTls:
      break;
  }
  return "the Manager over TLS";
}

}  // namespace tovalo::doriradu
