#pragma once
// The core's state, shared by the files that each handle one part of the behaviour.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "doriradu/core/Configuration.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/core/GeneralSettings.h"
#include "doriradu/core/Host.h"
#include "doriradu/core/MobileQueue.h"
#include "doriradu/core/QueuedMessages.h"
#include "doriradu/core/ManagerState.h"
#include "doriradu/core/UserPasswordState.h"
#include "doriradu/security/PeerLineLimit.h"

namespace tovalo::doriradu {

using std::chrono::milliseconds;

// Continuations through the Host. Those the host still holds when the core goes away
// never run.
class Scheduler {
 public:
  explicit Scheduler(Host& host) : host_(host) {}
  ~Scheduler() { host_.CancelAll(); }
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  TimerHandle After(milliseconds delay, std::function<void()> fn);
  // After the events pending now, socket events included (see Host).
  void AfterPendingEvents(std::function<void()> fn) { host_.AfterPendingEvents(std::move(fn)); }
  // Cancels and clears the handle; 0 is ignored.
  void Cancel(TimerHandle& handle);

 private:
  Host& host_;
};

// The user-list broadcast in progress and the ones asked for meanwhile.
struct BroadcastState {
  TimerHandle loginTimer = 0;  // the one-shot 5000 ms timer after a login
  bool running = false;        // a broadcast is sending
  bool starting = false;       // one will build its lists at its first send
  bool again = false;          // asked for while one was sending: one more follows
  // "userlist" as built last, shared by every connection it is queued to, and what it was
  // built from; rebuilt only when the table or the directory changed.
  std::shared_ptr<const std::string> list;
  std::string connectedField;
  std::uint64_t listVersion = 0, directoryVersion = 0;
};

// The versions of the queued lists last written to their file.
struct QueueStoreState {
  std::uint64_t savedQueued = 0;
  std::uint64_t savedMobiles = 0;
};

// Which listeners are open: a port change to the current port retries one that is not.
struct ListenerState {
  bool client = false;
  bool manager = false;
  bool clientTls = false;
  bool managerTls = false;
};
bool& ListeningFlag(ListenerState& listening, ListenerKind kind);
// Whom a listener serves, for log lines: "clients", "the Manager over TLS" ...
std::string_view ListenerWhom(ListenerKind kind);

// The whole of the core's state, shared by the files that each handle one part of it.
struct CoreState {
  CoreState(Host& host, CoreOptions options);

  Host& host;
  CoreOptions options;
  Scheduler scheduler;
  EventLog log;
  Configuration config;
  DoriraduSettings settings;
  ConnectionTable table;
  BroadcastState broadcast;
  TimerHandle reloadTimer = 0;
  TimerHandle tickTimer = 0;
  bool started = false;
  ListenerState listening;
  // Filled by the management part: "connectedusers" to an accepted Manager.
  std::function<void(const std::string& connectedField)> notifyManager;
  // The manager connection, its login and the port-in-use flag (ManagerConnection.h).
  ManagerState manager;
  // Messages waiting for recipients who were not connected, and those for mobile phones.
  QueuedMessages queued;
  MobileQueue mobileQueue;
  QueueStoreState queueStore;
  // Users' passwords: guessing delays of client logins, tokens.
  UserPasswordState passwords;
  // Lines peers cause, per source (PeerLog.h).
  PeerLineLimit peerLines;
  // Where SendToChannel builds each record: kept, so routing allocates nothing for it.
  std::string recordBuffer;

  void Log(std::string_view text) { log.LogEvent(text); }
  // The same for a line made of pieces, joined without a temporary.
  void Log(std::initializer_list<std::string_view> pieces) { log.LogEvent(pieces); }
};

// Runs fn with the connection's row after the delay (0: once pending events are handled),
// if the connection is still there; a connection that went meanwhile (or is being dropped
// after an attack) is left alone, even when its channel number belongs to another
// connection by then.
void ContinueWith(CoreState& state, ConnectionId id, milliseconds delay,
                  std::function<void(CoreState&, ConnectionRow&)> fn);

}  // namespace tovalo::doriradu
