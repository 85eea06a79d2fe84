#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/wire/DateTime.h"

namespace tovalo::client {

// The socket's state as the warning text numbers it.
enum class SocketState : int {
  Closed = 0,
  Open = 1,
  Listening = 2,
  ConnectionPending = 3,
  ResolvingHost = 4,
  HostResolved = 5,
  Connecting = 6,
  Connected = 7,
  PeerClosing = 8,
  Error = 9,
};

using TimerHandle = std::uint64_t;

// Everything the client core asks of the world outside it: the one connection, the clocks,
// the tone and the status line. The socket adapter and the windows implement it over Qt;
// the tests with a fake connection and a fake clock.
class ClientHost {
 public:
  virtual ~ClientHost() = default;

  // Starts connecting (the outcome comes back as an event). A connection still open is
  // dropped first, without a close event.
  virtual void Connect(const std::string& host, std::uint16_t port) = 0;
  // Closes the connection. The adapter reports no close event for a close asked here.
  virtual void Close() = 0;
  // Writes the bytes on the connection at once.
  virtual void Send(std::string_view bytes) = 0;
  virtual SocketState State() = 0;
  // The connection is encrypted (a password may travel on it).
  virtual bool Encrypted() { return false; }

  // Runs the continuation on the event loop after the delay (0: after pending events).
  virtual TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Forgets a continuation that has not run yet; unknown handles are ignored.
  virtual void Cancel(TimerHandle handle) = 0;
  // Forgets every continuation scheduled here: the core is going away.
  virtual void CancelAll() = 0;
  // Milliseconds on a clock that never jumps (pauses and waits).
  virtual std::int64_t MonotonicMs() = 0;
  // Local wall-clock time.
  virtual wire::LocalDateTime Now() = 0;

  // A tone of a pitch (Hz) and a length (ms); returns at once.
  virtual void Tone(int frequency, int milliseconds) = 0;
  // Starts the status line's animation with the text: the connection text in the
  // appearance's status colour (statusColour), every other text in black. The host calls
  // ClientCore::OnStatusLineFree when the animation has finished.
  virtual void StartStatusText(const std::string& text, bool statusColour) = 0;
};

}  // namespace tovalo::client
