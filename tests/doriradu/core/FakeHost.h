#pragma once
// A Host for the core's tests: a transport that records what the core sends on each
// connection and a clock that moves only when the test says so.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/wire/Record.h"
#include "doriradu/core/Host.h"

namespace tovalo::doriradu::testing {

class FakeHost : public Host {
 public:
  struct Connection {
    bool open = true;
    bool closedByCore = false;
    bool aborted = false;  // closed at once, with nothing waited for
    bool readingPaused = false;
    int sharedSends = 0;  // sends of a buffer shared by reference
    const std::string* lastShared = nullptr;
    std::string sent;                   // every byte, in order
    std::vector<wire::Record> records;  // the same, cut into records
    std::size_t pending = 0;            // what PendingBytes reports
    wire::RecordReader reader;
  };

  bool Send(ConnectionId id, std::string_view bytes) override;
  std::size_t PendingBytes(ConnectionId id) override { return conn(id).pending; }
  void Close(ConnectionId id) override;
  void Abort(ConnectionId id) override;
  // The last PendingBytes bytes sent.
  std::string UnsentBytes(ConnectionId id) override;
  bool SendShared(ConnectionId id, const std::shared_ptr<const std::string>& bytes) override;
  void PauseReading(ConnectionId id, bool paused) override { conn(id).readingPaused = paused; }
  // The peer read everything: PendingBytes back to 0 (the test then tells the core).
  void PeerReadsAll(ConnectionId id) { conn(id).pending = 0; }
  bool Listen(ListenerKind kind, std::uint16_t port, std::string& reason) override;
  void StopListening(ListenerKind kind) override { listening.erase(kind); }
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  void CancelAll() override { queue_.clear(); }
  wire::LocalDateTime Now() override;

  // The clock: runs every continuation due up to now + ms, in order of due time.
  void AdvanceBy(std::chrono::milliseconds ms);
  void AdvanceSeconds(int seconds) { AdvanceBy(std::chrono::seconds(seconds)); }
  void RunPending() { AdvanceBy(std::chrono::milliseconds(0)); }
  // Runs only the first continuation that is due now; false when there is none.
  bool RunNext();
  std::int64_t nowMs() const { return nowMs_; }
  std::size_t scheduledCount() const { return queue_.size(); }

  Connection& conn(ConnectionId id) { return connections_[{id.channel, id.generation}]; }
  // The peer went away (the test then tells the core).
  void PeerCloses(ConnectionId id) { conn(id).open = false; }
  // Records of that command word the connection received.
  std::vector<wire::Record> Received(ConnectionId id, std::string_view command);

  // Send adds to PendingBytes, as a socket that nobody reads would.
  bool countPending = false;
  // Listeners that refuse to open, with their reason.
  std::map<ListenerKind, std::string> listenFailures;
  std::vector<std::pair<ListenerKind, std::uint16_t>> listens;
  // The port each open listener has; one that fails to open leaves the old one.
  std::map<ListenerKind, std::uint16_t> listening;

 private:
  // (due time, order of scheduling) -> continuation
  std::map<std::tuple<std::int64_t, std::uint64_t>, std::pair<TimerHandle, std::function<void()>>>
      queue_;
  std::map<std::pair<std::uint32_t, std::uint64_t>, Connection> connections_;
  std::int64_t nowMs_ = 0;
  std::uint64_t nextOrder_ = 0;
  TimerHandle nextHandle_ = 1;
};

}  // namespace tovalo::doriradu::testing
