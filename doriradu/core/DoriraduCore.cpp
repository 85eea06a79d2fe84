/*
 * Passes events from the network adapter and requests from the operator's side to free functions
 * that work on the one CoreState owned here. Start fills that state from the files and opens the
 * listeners last; from then on a connection is added to the table, fed with bytes and finally
 * removed, with a new user list broadcast when it closes. Stop cancels the timers and writes what
 * is still unsaved. Most other methods only forward to a function of the same name or expose part
 * of the state.
 */
#include "doriradu/core/UserPasswords.h"
#include "doriradu/core/DoriraduCore.h"

#include <filesystem>

#include "common/wire/ClientMessages.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/CoreState.h"
#include "doriradu/core/DirectoryReload.h"
#include "doriradu/core/InitialUsers.h"
#include "doriradu/core/KeepAlive.h"
#include "doriradu/core/LoginLimit.h"
#include "doriradu/core/Management.h"
#include "doriradu/core/ManagerConnection.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/OperatorCommands.h"
#include "doriradu/core/OutputLimits.h"
#include "doriradu/core/PeerLog.h"
#include "doriradu/core/QueueStore.h"
#include "doriradu/core/RecordHandler.h"
#include "doriradu/core/Saving.h"

namespace tovalo::doriradu {
namespace {

// An empty dataDir gives a relative name, so the log then lands in the process's working
// directory.
std::string LogPath(const std::string& dataDir) {
  if (dataDir.empty()) return "Doriradu.log";
  return (std::filesystem::path(dataDir) / "Doriradu.log").string();
}

// The settings must be in the state before the missing defaults are written, because that step
// takes its values from them. Problems found while reading are collected first and logged
// afterwards.
void ReadSettings(CoreState& state) {
  std::vector<std::string> notes;
  state.settings = state.config.ReadSettings(notes);
  for (const std::string& note : notes) state.Log(note);
  state.config.WriteMissingGeneralDefaults(state.settings);
}

// A listener that cannot open is logged; the Doriradu runs on without it.
void OpenListener(CoreState& state, ListenerKind kind, std::uint16_t port) {
  std::string reason;
  if (state.host.Listen(kind, port, reason)) {
    // Set only once the port is really open; after a failure the flag keeps its earlier value.
    ListeningFlag(state.listening, kind) = true;
    return;
  }
  state.Log(std::string("Cannot listen for ") + std::string(ListenerWhom(kind)) + " on port " +
            std::to_string(port) + ": " + reason);
}

void OpenListeners(CoreState& state) {
  const DoriraduSettings& settings = state.settings;
  if (settings.plainPorts) {
    OpenListener(state, ListenerKind::Client, settings.clientPort);
    OpenListener(state, ListenerKind::Manager, settings.managerPort);
  } else {
    state.Log("PlainPorts is False: the unencrypted ports stay closed");
  }
  // Without a usable certificate the encrypted ports are skipped here; OpenEncryptedPorts can
  // still open them later.
  if (!state.options.encryptedPorts) return;
  OpenListener(state, ListenerKind::ClientTls, settings.clientTlsPort);
  OpenListener(state, ListenerKind::ManagerTls, settings.managerTlsPort);
}

}  // namespace

DoriraduCore::DoriraduCore(Host& host, CoreOptions options)
    : state_(std::make_unique<CoreState>(host, std::move(options))) {
  // Needs the finished state, so it runs in the body, after state_ has been built.
  InstallManagement(*state_);
}

// Defined here because the header only declares CoreState, and unique_ptr needs the complete type
// to delete it.
DoriraduCore::~DoriraduCore() = default;

void DoriraduCore::Start(const std::vector<InitialUser>& initialUsers) {
  CoreState& s = *state_;
  // The log first: reading the settings may already have something to say.
  s.log.Restart(LogPath(s.options.dataDir));
  for (const std::string& line : s.options.startLines) s.Log(line);
  // The two saves below must reach the files, so the hold is lifted first and set again only after
  // the first rebuild.
  s.config.ReleaseWriteHold();
  ReadSettings(s);
  AddInitialUsers(s, initialUsers);
  SaveConfig(s);
  SaveMobiles(s);
  StartManagement(s);
  if (s.options.headless) s.Log("Using: " + usingText());
  // Nobody is connected yet, so the first rebuild has nobody to send a user list to.
  s.config.ReloadDirectory();
  s.config.SetWriteHold();
  StartReloadTimer(s);
  StartKeepAlive(s);
  LoadQueues(s);
  LoadUserTokens(s);
  // Needs both the rebuilt directory and the loaded tokens, since it compares one with the other.
  ForgetTokensOfRemovedUsers(s);  // users taken out of config.tvl while it was stopped
  // Last, so the first client already finds settings, directory, queues and tokens in place.
  OpenListeners(s);
  s.started = true;
}

void DoriraduCore::Stop() {
  CoreState& s = *state_;
  // The reload timer rearms itself, so without this cancel rebuilds would go on after the stop.
  s.scheduler.Cancel(s.reloadTimer);
  s.scheduler.Cancel(s.tickTimer);
  s.scheduler.Cancel(s.broadcast.loginTimer);
  // What a rebuild's write hold kept back reaches the files now.
  s.config.ReleaseWriteHold();
  SaveConfig(s);
  SaveMobiles(s);
  SaveQueuesIfChanged(s);
  // The delayed save is dropped because the next line does its work at once.
  s.scheduler.Cancel(s.passwords.touchSave);
  SaveTouchedTokens(s);
  LogPendingPeerSummaries(s);
  s.started = false;
}

ConnectionId DoriraduCore::OnClientConnected(std::string peerAddress, std::string peerHostName,
                                             bool encrypted) {
  CoreState& s = *state_;
  ConnectionRow& row = s.table.Add(std::move(peerAddress), std::move(peerHostName));
  row.encrypted = encrypted;
  ArmLoginLimit(s, row);
  // Copied before anything is sent, so the rest does not depend on the row reference staying
  // valid.
  const ConnectionId id = row.id;
  SendToConnection(s, id, wire::BuildIdentify());
  return id;
}

void DoriraduCore::OnClientBytes(ConnectionId id, std::string_view bytes) {
  ReceiveBytes(*state_, id, bytes);
}

void DoriraduCore::OnClientBytesWritten(ConnectionId id) {
  ContinueAttackResponse(*state_, id);
  OutputTaken(*state_, id);
}

// Reached only for closes the core did not make itself, as Host reports no others. An id no longer
// in the table is ignored.
void DoriraduCore::OnClientClosed(ConnectionId id) {
  CoreState& s = *state_;
  const ConnectionRow* row = s.table.Find(id);
  if (row == nullptr) return;
  if (row->attack) {
    EndAttackResponse(s, id, true);  // an attack is never followed by a broadcast
    return;
  }
  // Removed before the broadcast, so the new list no longer holds this user.
  RemoveConnection(s, id, false);
  BroadcastUserList(s);
}

// This and the accessors below return references into the state, so callers must not keep them
// beyond the life of this object.
EventLog& DoriraduCore::eventLog() { return state_->log; }

const ConnectionTable& DoriraduCore::connections() const { return state_->table; }

ConnectionTable& DoriraduCore::connections() { return state_->table; }

QueuedMessages& DoriraduCore::queuedMessages() { return state_->queued; }

MobileQueue& DoriraduCore::mobileQueue() { return state_->mobileQueue; }

void DoriraduCore::LogFromPeer(std::string_view peerAddress, std::string_view line) {
  // The qualification is needed: the bare name would find this member, not the free function. The
  // same holds for the other forwarders.
  doriradu::LogFromPeer(*state_, peerAddress, line);
}

// With the default ports and both kinds in use, the text is "NAME (Port 5124, TLS port 5125)";
// with plainPorts off it is "NAME (TLS port 5125)". It reads the settings and options, not the
// listening flags, so Start can log it before any listener opens.
std::string DoriraduCore::usingText() const {
  const DoriraduSettings& settings = state_->settings;
  std::string ports;
  if (settings.plainPorts) ports = "Port " + std::to_string(settings.clientPort);
  if (state_->options.encryptedPorts)
    ports += (ports.empty() ? "TLS port " : ", TLS port ") + std::to_string(settings.clientTlsPort);
  // The plain ports switched off and no usable certificate: nothing a client can reach.
  if (ports.empty()) ports = "no port open";
  return state_->options.computerName + " (" + ports + ")";
}

bool DoriraduCore::SendToChannel(std::string_view command, std::uint32_t channel,
                                 std::string_view field1, std::string_view field2,
                                 std::string_view field3) {
  return doriradu::SendToChannel(*state_, command, channel, field1, field2, field3);
}

std::uint32_t DoriraduCore::FindChannel(std::string_view name) const {
  return doriradu::FindChannel(*state_, name);
}

const DoriraduSettings& DoriraduCore::settings() const { return state_->settings; }

const std::string& DoriraduCore::fingerprint() const { return state_->options.fingerprint; }

void DoriraduCore::SetFingerprint(std::string fingerprint) {
  state_->options.fingerprint = std::move(fingerprint);
  // The hook is optional, so it is tested before the call.
  if (state_->manager.hooks.changed) state_->manager.hooks.changed();
}

void DoriraduCore::OpenEncryptedPorts() {
  CoreState& s = *state_;
  // A repeated call does nothing, so the ports are not opened twice.
  if (s.options.encryptedPorts) return;
  // Set before the hook runs, so a usingText read from there already names the encrypted port.
  s.options.encryptedPorts = true;
  OpenListener(s, ListenerKind::ClientTls, s.settings.clientTlsPort);
  OpenListener(s, ListenerKind::ManagerTls, s.settings.managerTlsPort);
  if (s.manager.hooks.changed) s.manager.hooks.changed();
}

Configuration& DoriraduCore::configuration() { return state_->config; }

// Replaces any notifier set earlier; only one is kept.
void DoriraduCore::setManagerNotifier(std::function<void(const std::string&)> notify) {
  state_->notifyManager = std::move(notify);
}

// Returned by value: each call makes a new Management over the same shared state.
Management DoriraduCore::management() { return Management(*state_); }

void DoriraduCore::DisconnectConnections(std::vector<ConnectionId> ids) {
  doriradu::DisconnectConnections(*state_, std::move(ids));
}

void DoriraduCore::SendPopupToConnections(std::vector<ConnectionId> ids, std::string text) {
  doriradu::SendPopupToConnections(*state_, std::move(ids), std::move(text));
}

void DoriraduCore::SendMessageToConnections(std::vector<ConnectionId> ids, std::string text) {
  doriradu::SendMessageToConnections(*state_, std::move(ids), std::move(text));
}

void DoriraduCore::ChangeManagerPassword(std::string password) {
  doriradu::ChangeManagerPassword(*state_, std::move(password));
}

}  // namespace tovalo::doriradu
