#pragma once
// A ClientHost for the core's tests: a connection that records what the core sends, a
// clock that moves only when the test says so, and the tones and status texts kept.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/core/ClientCore.h"
#include "client/core/ClientHost.h"
#include "common/wire/Record.h"

namespace tovalo::client::testing {

class FakeClientHost : public ClientHost {
 public:
  void Connect(const std::string& host, std::uint16_t port) override;
  void Close() override;
  void Send(std::string_view bytes) override;
  SocketState State() override { return state; }
  bool Encrypted() override { return encrypted; }
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  void CancelAll() override { queue_.clear(); }
  std::int64_t MonotonicMs() override { return nowMs_; }
  wire::LocalDateTime Now() override { return localNow; }
  void Tone(int frequency, int milliseconds) override;
  void StartStatusText(const std::string& text, bool statusColour) override;

  // The clock: runs every continuation due up to now + ms, in order of due time.
  void AdvanceBy(std::chrono::milliseconds ms);
  void AdvanceSeconds(int seconds) { AdvanceBy(std::chrono::seconds(seconds)); }
  void RunPending() { AdvanceBy(std::chrono::milliseconds(0)); }
  std::int64_t nowMs() const { return nowMs_; }
  std::size_t scheduledCount() const { return queue_.size(); }

  // Records of that command word sent so far.
  std::vector<wire::Record> Sent(std::string_view command) const;

  SocketState state = SocketState::Closed;
  bool encrypted = false;  // the connection is over TLS
  // The wall clock; tests set it.
  wire::LocalDateTime localNow{2026, 12, 16, 9, 5, 3};
  std::vector<std::pair<std::string, std::uint16_t>> connects;  // every Connect, in order
  int closes = 0;
  std::string sentBytes;
  std::vector<wire::Record> sent;
  struct ToneCall {
    std::int64_t atMs;
    int frequency, milliseconds;
    bool operator==(const ToneCall&) const = default;
  };
  std::vector<ToneCall> tones;
  std::vector<std::pair<std::string, bool>> statusTexts;  // every text started, in order
  // Also hands every started text on (the status band's tests animate it).
  std::function<void(const std::string&, bool)> statusSink;

 private:
  std::map<std::tuple<std::int64_t, std::uint64_t>, std::pair<TimerHandle, std::function<void()>>>
      queue_;
  wire::RecordReader reader_;
  std::int64_t nowMs_ = 0;
  std::uint64_t nextOrder_ = 0;
  TimerHandle nextHandle_ = 1;
};

// Builds a record from four texts, as the Doriradu would send it.
std::string Rec(std::string_view command, std::string_view f1 = {}, std::string_view f2 = {},
                std::string_view f3 = {});

}  // namespace tovalo::client::testing
