#pragma once
// A started core with a manager connection: a password checker that answers through the
// fake clock, and helpers that speak the Manager's records.
#include <chrono>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "common/wire/ManagerMessages.h"
#include "doriradu/core/Management.h"
#include "doriradu/core/ManagerPassword.h"

namespace tovalo::doriradu::testing {

// Real hashes at the lowest iteration count; every answer comes as a continuation, after
// checkTime on the fake clock (what the KDF costs on the real machine).
class FakePasswordChecker : public PasswordChecker {
 public:
  explicit FakePasswordChecker(FakeHost& host) : host_(host) {}
  void Check(std::string candidate, std::string stored, std::function<void(bool)> done) override;
  void Hash(std::string password, std::function<void(std::string)> done) override;
  std::chrono::milliseconds SteadyNow() override {
    return std::chrono::milliseconds(host_.nowMs());
  }
  int checks = 0;
  int running = 0;      // checks started and not answered yet
  int mostRunning = 0;  // the most that ever ran at once
  std::chrono::milliseconds checkTime{0};

 private:
  FakeHost& host_;
};

class ManagerTest : public DoriraduCoreTest {
 protected:
  ManagerTest() { options.passwordChecker = &checker; }

  // Starts the core and lets the clear-text password of the file become its hash.
  void StartManaged();
  Management management() { return core->management(); }
  ConnectionId ConnectManager(std::string address = "10.0.0.50");
  void ManagerSends(ConnectionId id, std::string_view bytes) { management().OnBytes(id, bytes); }
  void SendPassword(ConnectionId id, std::string_view password, std::string_view phrase = kPhrase(),
                    std::string_view name = "ADMINPC");
  // Connects and logs in with the right password, up to "done".
  ConnectionId LogInManager();
  // An upload of exactly these lines (each built with wire::BuildLine).
  void Upload(ConnectionId id, const std::vector<std::string>& lines);
  void ManagerCloses(ConnectionId id) {
    host.PeerCloses(id);
    management().OnClosed(id);
  }
  // A value of config.tvl's table (the state the next save writes).
  std::string Value(std::string_view section, std::string_view key) {
    return core->configuration().UserValue(section, key);
  }
  std::string Mobile(std::string_view phone);
  std::string SavedConfig() { return ReadUnscrambled(dir.File("config.tvl")); }

  static std::string_view kPhrase();

  FakePasswordChecker checker{host};
};

}  // namespace tovalo::doriradu::testing
