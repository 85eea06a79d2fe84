#pragma once
// The Doriradu's behaviour: events in from the adapter, actions out through Host.
// Plain C++ over common/; never touches a socket, a timer or the clock itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doriradu/core/Host.h"

namespace tovalo::ini {
class IniTab;
}

namespace tovalo::doriradu {

class EventLog;
class ConnectionTable;
class Configuration;
class QueuedMessages;
class MobileQueue;
class Management;
class PasswordChecker;
struct DoriraduSettings;
struct CoreState;

struct CoreOptions {
  std::string dataDir;   // folder of config.tvl, mobiles.tvl and Doriradu.log
  bool headless = true;  // no windows: what a dialog would ask is logged instead
  std::string computerName;
  ini::IniTab* iniEngine = nullptr;  // the settings engine; nullptr: the process's own
  // Checks and hashes the manager password off the event thread (ManagerPassword.h);
  // nullptr: every manager login is refused.
  PasswordChecker* passwordChecker = nullptr;
  // The adapter can serve the encrypted ports (its certificate is usable); without it
  // they stay closed.
  bool encryptedPorts = false;
  std::string fingerprint;  // of the encrypted ports' certificate, shown to the operator
  // Logged right after the log restarts (what the adapter found at start).
  std::vector<std::string> startLines;
};

// One initial user of --init-users: login and alias (alias empty: same as login).
using InitialUser = std::pair<std::string, std::string>;

class DoriraduCore {
 public:
  DoriraduCore(Host& host, CoreOptions options);
  ~DoriraduCore();

  // Start, in the documented order: release the write hold, read "#General", add the
  // initial users when config.tvl has no user yet, save both files, rebuild the directory,
  // start the timers and open both listeners.
  void Start(const std::vector<InitialUser>& initialUsers = {});
  // Orderly stop: a change a write hold kept back is written now.
  void Stop();

  // Events from the client listener and its connections.
  // encrypted: it came on an encrypted port (kept on the row; nothing depends on it yet).
  ConnectionId OnClientConnected(std::string peerAddress, std::string peerHostName,
                                 bool encrypted = false);
  void OnClientBytes(ConnectionId id, std::string_view bytes);
  void OnClientBytesWritten(ConnectionId id);
  void OnClientClosed(ConnectionId id);
  // A line a peer caused outside any connection's records (a failed TLS handshake): logged
  // within the limit of lines per source.
  void LogFromPeer(std::string_view peerAddress, std::string_view line);

  // Observable state for the windows and the headless output.
  EventLog& eventLog();
  const ConnectionTable& connections() const;
  // computer name + " (Port " + client port + ")"; the encrypted client port is added
  // while it can listen, and the plain one is left out when plain ports are off.
  std::string usingText() const;
  const DoriraduSettings& settings() const;
  // The encrypted ports' certificate fingerprint (empty: none usable).
  const std::string& fingerprint() const;
  void SetFingerprint(std::string fingerprint);
  // The adapter has a usable certificate now: the encrypted ports open if they were closed.
  void OpenEncryptedPorts();
  Configuration& configuration();
  ConnectionTable& connections();
  // The queued-message list and the mobile queue, for their windows.
  QueuedMessages& queuedMessages();
  MobileQueue& mobileQueue();

  // A record to the channel's connection; false (nothing sent) when it is not open.
  bool SendToChannel(std::string_view command, std::uint32_t channel, std::string_view field1,
                     std::string_view field2, std::string_view field3);
  // The channel of the first accepted user of that alias, ignoring case; 0 for none.
  std::uint32_t FindChannel(std::string_view name) const;

  // The management part's seam: called on every user-list broadcast with the connected
  // list (field 1 of "connectedusers") while a Manager is accepted.
  void setManagerNotifier(std::function<void(const std::string& connectedList)> notify);
  // Remote management: the manager connection's events and the operator's entry points
  // (doriradu/core/Management.h).
  Management management();

  // The operator's buttons on the selected rows of the connection table, in table order
  // (OperatorCommands.h): "Disconnect", "Pop-up message" and "Send Message".
  void DisconnectConnections(std::vector<ConnectionId> ids);
  void SendPopupToConnections(std::vector<ConnectionId> ids, std::string text);
  void SendMessageToConnections(std::vector<ConnectionId> ids, std::string text);
  // The operator's new manager password: in force at once, stored as its hash.
  void ChangeManagerPassword(std::string password);

  // The whole of the core's state, for the core's own parts and its tests; the windows use
  // the operations and models above.
  CoreState& state() { return *state_; }

 private:
  std::unique_ptr<CoreState> state_;
};

}  // namespace tovalo::doriradu
