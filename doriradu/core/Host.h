#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/wire/DateTime.h"

namespace tovalo::doriradu {

// A client connection as the core knows it: the channel number shown to the operator plus
// a generation that is never reused, so a continuation that resumes after a pause can tell
// whether its connection is still the one it started with.
struct ConnectionId {
  std::uint32_t channel = 0;
  std::uint64_t generation = 0;
  bool valid() const { return channel != 0; }
  friend bool operator==(const ConnectionId&, const ConnectionId&) = default;
};

// The encrypted kinds carry the same records; only the adapter knows they are encrypted.
enum class ListenerKind { Client, Manager, ClientTls, ManagerTls };

using TimerHandle = std::uint64_t;

// Everything the core asks of the world outside it. The network adapter implements it over
// Qt; the tests implement it with a fake transport and a fake clock.
class Host {
 public:
  virtual ~Host() = default;

  // Queues bytes on an open connection. False (nothing sent) when it is not open.
  virtual bool Send(ConnectionId id, std::string_view bytes) = 0;
  // Bytes handed to Send that the socket has not taken yet (for flow control).
  virtual std::size_t PendingBytes(ConnectionId id) = 0;
  // Closes the connection. The adapter reports no close event for a connection the core
  // closed itself.
  virtual void Close(ConnectionId id) = 0;
  // Closes at once, with no grace time for queued bytes: for a peer that does not read.
  virtual void Abort(ConnectionId id) = 0;
  // Bytes handed to Send that the socket has not taken yet, in order.
  virtual std::string UnsentBytes(ConnectionId id) = 0;
  // One buffer queued to many connections: an adapter may keep a reference instead of a
  // copy per connection.
  virtual bool SendShared(ConnectionId id, const std::shared_ptr<const std::string>& bytes) {
    return Send(id, *bytes);
  }
  // Stops or resumes reading the connection's socket: while the core keeps records back,
  // the rest waits in the kernel and the peer is slowed down.
  virtual void PauseReading(ConnectionId id, bool paused) = 0;

  // Opens (or moves) a listener: the new one opens first and only then replaces the old
  // one. False when it cannot (the old one, if any, goes on); reason says why.
  virtual bool Listen(ListenerKind kind, std::uint16_t port, std::string& reason) = 0;
  // Closes a listener (its connections stay); a closed one is ignored.
  virtual void StopListening(ListenerKind) {}

  // Runs the continuation on the event loop after the delay (0: after pending events).
  virtual TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Runs the continuation once the events pending now have been handled, socket events
  // included: a long chain of such steps (a user list to every connection) lets messages
  // through between its steps. Where no sockets wait, as soon as after a delay of 0.
  virtual void AfterPendingEvents(std::function<void()> fn) {
    Schedule(std::chrono::milliseconds(0), std::move(fn));
  }
  // Forgets a scheduled continuation that has not run yet. Unknown handles are ignored.
  virtual void Cancel(TimerHandle handle) = 0;
  // Forgets every continuation scheduled here: the core is going away and none of its
  // continuations may run after it.
  virtual void CancelAll() = 0;

  // Local wall-clock time, for log lines and the operator's records.
  virtual wire::LocalDateTime Now() = 0;
};

}  // namespace tovalo::doriradu
