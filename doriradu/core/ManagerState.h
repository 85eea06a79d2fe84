#pragma once
// The state of remote management: the one manager connection, its login, the operator's
// port-in-use flag and the password checks in progress.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/wire/Record.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/Host.h"
#include "doriradu/security/GuessingDelays.h"

namespace tovalo::doriradu {

class PasswordChecker;

// Manager connections take channels from this number up, so the adapter can tell them from
// client connections (whose channels count up from 1) and both share one id space.
inline constexpr std::uint32_t kFirstManagerChannel = 0x80000000u;
inline bool IsManagerConnection(ConnectionId id) { return id.channel >= kFirstManagerChannel; }

// An upload of a large directory is several MiB; past this, the attack response.
inline constexpr std::size_t kMaxManagerRecordBytes = 64 * 1024 * 1024;
// A manager connection that has not logged in by then is closed.
inline constexpr std::chrono::milliseconds kManagerLoginLimit{30000};

// What the windows and the program do for the management part; every hook may be empty.
struct ManagementHooks {
  // A critical message box on the Doriradu's screen (headless: the text is logged instead).
  std::function<void(const std::string& title, const std::string& text)> showCritical;
  // The new manager port for the per-user settings store ("Server"/"ServerManagerPort").
  std::function<void(std::uint16_t port)> storeManagerPort;
  // The manager icon or the port label may have changed.
  std::function<void()> changed;
};

// A "password" waiting for its turn at the check.
struct PendingLogin {
  ConnectionId id;
  std::string candidate, loginPhrase, managerName;
  std::function<void(bool matches)> judged;
};

// The manager connection that is open now.
struct ManagerLink {
  ConnectionId id;
  std::string peerAddress, peerHostName;
  bool encrypted = false;  // came on the encrypted manager port
  wire::RecordReader reader{kMaxManagerRecordBytes};
  bool accepted = false;
  TimerHandle loginTimer = 0;
  std::string source;  // what its wrong passwords count for (GuessingSource)
  // Its one password waiting for the check: first its source's guessing delay
  // (passwordTimer), then its turn, then the check itself (passwordChecking).
  std::unique_ptr<PendingLogin> password;
  TimerHandle passwordTimer = 0;
  bool passwordChecking = false;
  bool accepting = false;  // its password matched; "accepted" follows after the pause
  std::unique_ptr<AttackProgress> attack;
};

struct ManagerState {
  ManagerState() = default;
  ~ManagerState() { *alive = false; }
  ManagerState(const ManagerState&) = delete;
  ManagerState& operator=(const ManagerState&) = delete;

  std::unique_ptr<ManagerLink> link;
  std::uint32_t nextChannel = kFirstManagerChannel;
  std::uint64_t nextGeneration = 1;
  std::string managerName;
  bool iconShown = false;
  bool portInUse = false;

  PasswordChecker* checker = nullptr;
  GuessingDelays delays;  // wrong passwords, counted per source address
  bool checking = false;  // a check runs (one at a time, whoever it is for)
  bool noPasswordLogged = false;
  // Counts changes of the stored password, so a hash that arrives late for an older one is
  // dropped.
  std::uint64_t passwordVersion = 0;
  // Cleared when the core goes: a checker's answer that arrives later does nothing.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  ManagementHooks hooks;
};

}  // namespace tovalo::doriradu
