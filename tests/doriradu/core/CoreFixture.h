#pragma once
// A started core over the fake host, with config.tvl and mobiles.tvl in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "common/ini/IniTab.h"
#include "doriradu/core/DoriraduCore.h"

namespace tovalo::doriradu::testing {

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The plain text of the files as the tests write them; scrambled on disk.
void WriteScrambled(const std::string& path, std::string text);
std::string ReadUnscrambled(const std::string& path);
std::string ReadFile(const std::string& path);

// Alice (login alice, settings and messages saved), Bob (login bob), Carol (no saved
// values), two phones.
extern const char* const kStandardConfig;
extern const char* const kStandardMobiles;

std::string Iam(std::string_view login, std::string_view workstation);
std::string StillHere();

class DoriraduCoreTest : public ::testing::Test {
 protected:
  DoriraduCoreTest() : engine(ini::IniTabMode::Doriradu) {}

  void WriteConfig(std::string text) { WriteScrambled(dir.File("config.tvl"), std::move(text)); }
  void WriteMobiles(std::string text) { WriteScrambled(dir.File("mobiles.tvl"), std::move(text)); }
  // Writes the standard files unless the test wrote its own, then starts the core.
  void StartCore(const std::vector<InitialUser>& initialUsers = {});

  ConnectionId Connect(std::string address = "10.0.0.9", std::string hostName = "pc9");
  void Bytes(ConnectionId id, std::string_view bytes) { core->OnClientBytes(id, bytes); }
  // Connects, sends "iam" and lets the login run to its end (the 500 ms pause included).
  ConnectionId LogIn(std::string_view login, std::string_view workstation);
  void PeerCloses(ConnectionId id) {
    host.PeerCloses(id);
    core->OnClientClosed(id);
  }

  // Event texts logged so far, without their time.
  std::vector<std::string> Events();
  bool Logged(const std::string& text);
  std::vector<wire::Record> Received(ConnectionId id, std::string_view command) {
    return host.Received(id, command);
  }
  bool InTable(ConnectionId id);

  TempDir dir;
  FakeHost host;
  ini::IniTab engine;
  CoreOptions options;
  std::unique_ptr<DoriraduCore> core;
  std::vector<std::string> logged;  // every line, as the observer got it
};

}  // namespace tovalo::doriradu::testing
