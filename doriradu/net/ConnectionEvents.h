#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "doriradu/core/Host.h"

namespace tovalo::doriradu {

// Where one listener's connection events go: the core's handlers for that kind of
// connection. connected returns the id the core gave the connection (invalid: refused).
struct ConnectionEvents {
  std::function<ConnectionId(std::string peerAddress, std::string peerHostName)> connected;
  std::function<void(ConnectionId, std::string_view)> bytes;
  std::function<void(ConnectionId)> bytesWritten;
  std::function<void(ConnectionId)> closed;
  bool complete() const { return connected && bytes && bytesWritten && closed; }
};

}  // namespace tovalo::doriradu
