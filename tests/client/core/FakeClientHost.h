#pragma once
// A ClientHost for the core's tests: a connection that records what the core sends, a
// clock that moves only when the test says so, and the tones and status texts kept.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <functional>
#include <map>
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

// A core over the fake host, with the events it announced kept.
class ClientCoreTest : public ::testing::Test, public ClientEvents {
 protected:
  ClientCoreTest();
  ~ClientCoreTest() override;

  // Builds the core (config may be changed first) and starts it.
  void StartCore();
  // The socket connects (the core then waits for "identify").
  void Connects();
  // identify -> iam -> accepted with the blobs, and a first "userlist" when users are given.
  void LogIn(std::string_view settings =
                 "\x86"
                 "12845056\x86"
                 "16777215\x86"
                 "True\x86"
                 "100\x86",
             std::string_view messages = "", bool beep = true, std::string_view alias = "Alice");
  void Bytes(std::string_view bytes) { core->OnBytes(bytes); }
  // The peer closes the connection.
  void PeerCloses();
  // The status line's animation finishes (the host would say so).
  void StatusDone() { core->OnStatusLineFree(); }
  Presence FullColour(std::string_view name) const;
  Presence OwnColour(std::string_view name) const;

  // ClientEvents
  void OnNotice(const Notice& n) override { notices.push_back(n); }
  void OnExit() override { ++exits; }
  void OnReload() override { ++reloads; }
  void OnReconnectDialog(bool open) override { dialog.push_back(open); }
  void OnShowMainWindow() override { ++shows; }
  void OnShowPersonalList() override { ++personalShows; }
  void OnShowFullList() override { ++fullShows; }
  void OnEntryText(const std::string& text) override { entryTexts.push_back(text); }
  void OnEntrySelectAll() override { ++selectAlls; }
  void OnHistoryAppended(const std::string& text) override { history.push_back(text); }
  void OnExpandMainWindow() override { ++expands; }
  void OnBannerAdded(const std::string& text) override { bannerTexts.push_back(text); }
  void OnCaptionChanged(const std::string& c) override { captions.push_back(c); }
  void OnMessagesChanged() override { ++messagesChanges; }
  void OnQueuedEntryAdded(std::size_t index) override { queuedSelected.push_back(index); }
  void OnBannerOptionsChanged() override { ++bannerOptionChanges; }

  FakeClientHost host;
  ClientConfig config;
  std::unique_ptr<ClientCore> core;
  double randomValue = 0.0;

  std::vector<Notice> notices;
  int exits = 0, reloads = 0, shows = 0, personalShows = 0, fullShows = 0;
  std::vector<std::string> entryTexts, history;  // what the message entry was given
  int selectAlls = 0, expands = 0;
  int bannerOptionChanges = 0;
  std::vector<bool> dialog;
  std::vector<std::string> bannerTexts, captions;
  int messagesChanges = 0;
  std::vector<std::size_t> queuedSelected;  // Send Later's selected entry
};

}  // namespace tovalo::client::testing
