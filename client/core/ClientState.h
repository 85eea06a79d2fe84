#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "client/core/BannerOptions.h"
#include "client/core/Switches.h"

namespace tovalo::client {

inline constexpr std::uint16_t kDefaultServerPort = 5124;

// What the client is started with.
struct ClientConfig {
  std::string serverName;
  std::uint16_t serverPort = kDefaultServerPort;
  std::string loginName;
  std::string workstationName;
  Switches switches;
  bool trayAvailable = true;  // without a tray the window is shown even with "-hide"
  // The first delay of the automatic reconnection ("Client"/"RetryDelay" in the store).
  std::chrono::milliseconds retryDelay{2000};
};

// The process-wide state every part of the client reads.
struct ClientState {
  std::string serverName;
  std::uint16_t serverPort = kDefaultServerPort;
  std::string loginName;
  std::string workstationName;
  std::string acceptedName;
  bool connected = false;
  bool rejected = false;
  bool accepted = false;  // "accepted" came on the current connection
  bool everAccepted = false;
  bool globalBeep = true;
  bool personalCurrent = false;  // the personal list is the one shown (the current list)
  BannerOptions banner;
};

}  // namespace tovalo::client
