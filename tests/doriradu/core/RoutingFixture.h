#pragma once
// A started core with Alice and Bobby logged in, and helpers to send what their clients send.
#include <string>
#include <string_view>
#include <vector>

#include "CoreFixture.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/MobileQueue.h"
#include "doriradu/core/QueuedMessages.h"

namespace tovalo::doriradu::testing {

inline constexpr std::string_view kWritten = "2024/03/05 09:59:00";

class RoutingTest : public DoriraduCoreTest {
 protected:
  // Starts the core (standard files unless the test wrote its own) and logs Alice and Bobby in.
  void StartWithAliceAndBob() {
    StartCore();
    alice = LogIn("alice", "PC1");
    bob = LogIn("bob", "PC2");
  }
  void Send(ConnectionId from, std::string_view text, const std::vector<std::string>& to) {
    Bytes(from, wire::BuildMessage(kWritten, text, to));
  }
  std::vector<wire::Record> Messages(ConnectionId id) { return Received(id, "message"); }
  QueuedMessages& queued() { return core->queuedMessages(); }
  MobileQueue& mobiles() { return core->mobileQueue(); }
  // Events logged since the call marked by Mark().
  void Mark() { mark = Events().size(); }
  std::vector<std::string> EventsSinceMark() {
    const auto events = Events();
    return {events.begin() + static_cast<std::ptrdiff_t>(mark), events.end()};
  }

  ConnectionId alice{}, bob{};
  std::size_t mark = 0;
};

}  // namespace tovalo::doriradu::testing
