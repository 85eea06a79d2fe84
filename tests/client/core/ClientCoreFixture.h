#pragma once
// The core's tests: a core over the fake host, the log-in steps they share, and the events
// the core announced.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FakeClientHost.h"
#include "client/core/ClientCore.h"

namespace tovalo::client::testing {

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
  void OnInboxChanged(const ListChange& c) override { inboxChanges.push_back(c); }
  void OnQueuedChanged(const ListChange& c) override { queuedChanges.push_back(c); }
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
  std::vector<ListChange> inboxChanges, queuedChanges;
  std::vector<std::size_t> queuedSelected;  // Send Later's selected entry
};

}  // namespace tovalo::client::testing
