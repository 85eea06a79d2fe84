/*
 * Gives the core's tests their surroundings: a temporary folder with scrambled config and mobiles
 * files, a core on a fake host, and a list of the event lines as they are logged. A test may write
 * its own files first; StartCore then fills in those that are absent, sets the options and creates
 * the core. It has to run before Connect, LogIn or InTable, which use the core without a check.
 * Events and Logged read the collected lines, not the log file.
 */
#include "CoreFixture.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/wire/ClientMessages.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/EventLog.h"

namespace tovalo::doriradu::testing {

const char* const kStandardConfig =
    "[#General]\r\n"
    "ServerPort=5124\r\n"
    "ServerManagerPort=5127\r\n"
    "Beep=True\r\n"
    "WorkstationLimiting=False\r\n"
    "Workstations=PC1,PC2,\r\n"
    "Password=secret\r\n"
    "[alice]\r\n"
    "Alias=Alice\r\n"
    "AllowSMS=Yes\r\n"
    "Settings=S1\r\n"
    "Messages=M1\r\n"
    "[bob]\r\n"
    "Alias=Bobby\r\n"
    "AllowSMS=No\r\n"
    "[carol]\r\n"
    "Alias=Carol";

const char* const kStandardMobiles =
    "[Boss phone]\r\n"
    "Number=0123\r\n"
    "[Van]\r\n"
    "Number=0456";

TempDir::TempDir() {
  // The process id keeps test programs running side by side apart, and the counter keeps apart the
  // folders within one process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("doriradu-core-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left a folder of this name behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code does not throw; an exception leaving a destructor would end
  // the whole test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteScrambled(const std::string& path, std::string text) {
  ini::ScrambleConfigText(text, path);
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadUnscrambled(const std::string& path) {
  std::string text = ReadFile(path);
  // The same call with the same path turns the scrambled text back into plain text.
  ini::ScrambleConfigText(text, path);
  return text;
}

std::string Iam(std::string_view login, std::string_view workstation) {
  return wire::BuildRecord("iam", login, workstation, "");
}

std::string StillHere() { return wire::BuildRecord("stillhere"); }

void DoriraduCoreTest::StartCore(const std::vector<InitialUser>& initialUsers) {
  if (!std::filesystem::exists(dir.File("config.tvl"))) WriteConfig(kStandardConfig);
  if (!std::filesystem::exists(dir.File("mobiles.tvl"))) WriteMobiles(kStandardMobiles);
  options.dataDir = dir.path().string();
  options.computerName = "OFFICE";
  options.iniEngine = &engine;
  core = std::make_unique<DoriraduCore>(host, options);
  // Set before Start, so that the lines logged while starting are collected too.
  core->eventLog().setOnLine([this](const std::string& line) { logged.push_back(line); });
  core->Start(initialUsers);
}

ConnectionId DoriraduCoreTest::Connect(std::string address, std::string hostName) {
  return core->OnClientConnected(std::move(address), std::move(hostName));
}

ConnectionId DoriraduCoreTest::LogIn(std::string_view login, std::string_view workstation) {
  const ConnectionId id = Connect();
  Bytes(id, Iam(login, workstation));
  host.AdvanceBy(std::chrono::milliseconds(500));
  return id;
}

std::vector<std::string> DoriraduCoreTest::Events() {
  std::vector<std::string> texts;
  constexpr std::size_t kTimeLength = 19;  // "yyyy/mm/dd hh:nn:ss"
  // Skips 19 characters of time and the 3 of " - ": "2024/03/05 09:05:03 - one" gives "one". A
  // line shorter than 22 characters would make substr throw.
  for (const std::string& line : logged) texts.push_back(line.substr(kTimeLength + 3));
  return texts;
}

bool DoriraduCoreTest::Logged(const std::string& text) {
  for (const std::string& event : Events())
    if (event == text) return true;
  return false;
}

bool DoriraduCoreTest::InTable(ConnectionId id) { return core->connections().Find(id) != nullptr; }

}  // namespace tovalo::doriradu::testing
