/*
 * Takes the place of the Manager's windows, socket, clock and settings in the core's tests. The
 * overrides only note their arguments or count calls, apart from Encrypted, which returns a value
 * the test can set. Nothing answers by itself, so the test must call the core's On methods to play
 * the network and the timer. Lists and counters grow over the whole test, while single values hold
 * the latest call.
 */
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "manager/core/ManagerHost.h"

namespace tovalo::manager::testing {

// Records what the core asks of the world.
class FakeHost : public ManagerHost {
 public:
  struct Message {
    MessageIcon icon;
    std::string title, text;
  };

  // Only notes the request: the attempt stays open until the test reports a connection, an error
  // or a timeout.
  void OpenConnection(const std::string& hostName, std::uint16_t port) override {
    openedHost = hostName;
    openedPort = port;
    ++opens;
  }
  // Copies the bytes, since a view is good only as long as the text it points to.
  void Send(std::string_view record) override { sent.emplace_back(record); }
  void CloseConnection() override { ++closes; }
  void EndProgram() override { ++ends; }
  // The clock: the test says when the login's limit has run out.
  void StartLoginTimer(std::chrono::milliseconds limit) override { loginTimer = limit; }
  // An empty value means that no timer is running.
  void StopLoginTimer() override { loginTimer.reset(); }
  void StoreManagerPort(const std::string& portText) override { storedPort = portText; }
  void ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) override {
    messages.push_back({icon, title, text});
  }
  void SetBusy(bool on) override { busy = on; }
  void SelectLoginBox(LoginBox box) override { selected.push_back(box); }
  void ShowLoginAttempt(bool on) override { attempt = on; }
  void ShowLoginNote(const std::string& text) override { loginNote = text; }
  void ShowTabPanel() override { tabPanel = true; }
  void ShowLoginPanel() override { tabPanel = false; }
  void ShowStatus(const std::string& text, bool isRed) override {
    status = text;
    red = isRed;
  }
  void EnableEditing(bool on) override { editing = on; }
  void DirectoryChanged() override { ++directoryChanges; }
  void ConnectedChanged() override { ++connectedChanges; }
  void SetLoginPassword(const std::string& password) override { loginPassword = password; }
  void SaveOptionsDump(const std::string& text) override { dumps.push_back(text); }
  bool Encrypted() override { return encrypted; }

  std::string openedHost;
  std::uint16_t openedPort = 0;
  int opens = 0, closes = 0, ends = 0;
  // Whole records, terminators included, in the order sent.
  std::vector<std::string> sent;
  std::string storedPort;
  std::vector<Message> messages;
  bool busy = false;
  // Every selection in order; the last one is where the user would be typing.
  std::vector<LoginBox> selected;
  // False means the login panel, both at the start and after a return to it.
  bool tabPanel = false;
  std::optional<std::chrono::milliseconds> loginTimer;  // running, with its limit
  bool attempt = false;
  std::string loginNote;
  std::string status;
  bool red = false;
  bool editing = false;
  int directoryChanges = 0, connectedChanges = 0;
  std::string loginPassword;
  std::vector<std::string> dumps;
  bool encrypted = true;  // the Manager logged in over TLS
};

}  // namespace tovalo::manager::testing
