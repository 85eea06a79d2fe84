// The whole Doriradu core over the fake host: client and manager connections open, send
// arbitrary and record-shaped bytes (logins with passwords and tokens, password changes,
// uploads that set users' passwords), stop reading, close; the clock moves; password checks
// answer. After every step no connection's output, waiting records, the queued list or the
// mobile queue may be past its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/ini/IniTab.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/Management.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/MobileQueue.h"
#include "doriradu/core/OutputLimits.h"
#include "doriradu/core/QueueStore.h"
#include "doriradu/core/QueuedMessages.h"
#include "fuzz/FuzzInput.h"
#include "tests/doriradu/core/FakeHost.h"

namespace {

using namespace tovalo::doriradu;
using tovalo::doriradu::testing::FakeHost;

// One read of the adapter hands the core at most this much.
constexpr std::size_t kMaxFeed = 4 * 64 * 1024;

const char* const kNames[] = {"alice", "bob", "carol",      "Alice",  "Bobby",
                              "Carol", "Van", "Boss phone", "nobody", ""};

// Answers later, on the "event thread" of the fake host, as the fuzzer says.
class FakeChecker final : public PasswordChecker {
 public:
  explicit FakeChecker(FakeHost& host) : host_(host) {}
  void Check(std::string, std::string, std::function<void(bool)> done) override {
    waiting.push_back(std::move(done));
  }
  void Hash(std::string, std::function<void(std::string)> done) override {
    // Sometimes no hash (a failed KDF), sometimes one in the stored form.
    const bool fails = failNextHash;
    failNextHash = !failNextHash;
    host_.Schedule(std::chrono::milliseconds(0),
                   [done, fails] { done(fails ? "" : "$pbkdf2-sha256$1000$c2FsdA$aGFzaA"); });
  }
  std::chrono::milliseconds SteadyNow() override {
    return std::chrono::milliseconds(host_.nowMs());
  }
  std::deque<std::function<void(bool)>> waiting;
  bool failNextHash = false;

 private:
  FakeHost& host_;
};

const std::string& DataDir() {
  static const std::string dir = [] {
    // Every run saves its files: a memory-backed folder keeps that cheap where there is one.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto path = base / ("fuzz-doriradu-core-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

void WriteScrambled(const std::string& path, std::string text) {
  tovalo::ini::ScrambleConfigText(text, path);
  std::ofstream(path, std::ios::binary) << text;
}

void FreshFiles() {
  const std::string dir = DataDir();
  std::filesystem::remove(dir + "/" + std::string(kQueueFileName));
  std::filesystem::remove(dir + "/Tokens.dat");
  WriteScrambled(
      dir + "/config.tvl",
      "[#General]\r\nServerPort=5124\r\nServerManagerPort=5127\r\nBeep=True\r\n"
      "WorkstationLimiting=False\r\nPassword=secret\r\n"
      "[alice]\r\nAlias=Alice\r\nAllowSMS=Yes\r\nPasswordHash=$pbkdf2-sha256$1000$c2FsdA$aGFzaA\r\n"
      "[bob]\r\nAlias=Bobby\r\n[carol]\r\nAlias=Carol\r\n");
  WriteScrambled(dir + "/mobiles.tvl", "[Boss phone]\r\nNumber=0123\r\n[Van]\r\nNumber=0456");
}

using Input = tovalo::fuzz::FuzzInput;

// A client peer: what it sent that the core has not read (the kernel's part, held while
// the core keeps reading stopped).
struct Peer {
  ConnectionId id;
  std::string unread;
};

std::string RecordShaped(Input& in) {
  const auto name = [&] { return std::string(kNames[in.Byte() % std::size(kNames)]); };
  switch (in.Byte() % 10) {
    case 0:
      return tovalo::wire::BuildRecord("iam", name(), "PC" + std::to_string(in.Byte() % 3), "");
    case 7: {
      // "iam" field 3: a password, a token (perhaps one handed out), or bytes.
      static const char* const kPrefixes[] = {"pw:", "tk:", "", "PW:"};
      return tovalo::wire::BuildRecord("iam", name(), "PC" + std::to_string(in.Byte() % 3),
                                       kPrefixes[in.Byte() % 4] + in.Bytes(in.Byte()));
    }
    case 8:
      return tovalo::wire::BuildSetPassword(in.Bytes(in.Byte() % 16), in.Bytes(in.Byte() % 16));
    case 9: {
      std::vector<std::string> lines;
      for (int n = in.Byte() % 3; n >= 0; --n)
        lines.push_back(tovalo::wire::BuildSetUserPasswordLine(name(), in.Bytes(in.Byte() % 16)));
      return tovalo::wire::BuildUploadRecord(
          tovalo::wire::BuildNameList(lines, tovalo::wire::kLineSeparator));
    }
    case 1: {
      std::vector<std::string> to;
      for (int n = in.Byte() % 5; n >= 0; --n) to.push_back(name());
      const std::size_t size = in.Size(900 * 1000);
      return tovalo::wire::BuildMessage("2026/12/16 10:00:00", std::string(size, 'x'), to);
    }
    case 2:
      return tovalo::wire::BuildRecord("stillhere");
    case 3:
      return tovalo::wire::BuildRecord("received", name(), name(), "");
    case 4:
      return tovalo::wire::BuildRecord("savesettings", name(), in.Bytes(in.Byte()), "");
    case 5:
      return tovalo::wire::BuildRecord(in.Bytes(in.Byte() % 16), in.Bytes(in.Byte() % 16),
                                       in.Bytes(in.Byte() % 16), in.Bytes(in.Byte() % 16));
    default:
      return std::string(in.Size(70000), static_cast<char>(in.Byte()));
  }
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bound broken: %s\n", what);
    std::abort();
  }
}

void CheckBounds(DoriraduCore& core, FakeHost& host) {
  for (const auto& row : core.connections().rows()) {
    const std::size_t pending = host.PendingBytes(row->id);
    if (row->attack) {
      // What was queued before the attack (at most the hard limit) may still wait; the
      // attack lines add only while less than their limit waits.
      Check(pending < kOutputHardLimit + kAttackPendingLimit + 64, "attack response output");
    } else if (!row->dropping) {
      Check(pending <= kOutputHardLimit, "client output");
    }
    Check(row->heldBytes <= kMaxRecordBytes + kMaxFeed + 1, "waiting records");
    Check(row->reader.buffered() <= kMaxRecordBytes, "unterminated record");
  }
  const QueuedMessages& queued = core.queuedMessages();
  Check(queued.size() <= QueuedMessages::kMaxTotal, "queued entries");
  Check(queued.textBytes() <= QueuedMessages::kMaxTextTotal, "queued text");
  for (std::size_t i = 0; i < queued.size(); ++i) {
    Check(queued.textBytesFor(queued.at(i).to) <= QueuedMessages::kMaxTextPerRecipient,
          "queued text per name");
    Check(queued.CountFor(queued.at(i).to) <= QueuedMessages::kMaxPerRecipient, "queued per name");
  }
  const MobileQueue& mobiles = core.mobileQueue();
  Check(mobiles.size() <= MobileQueue::kMaxTotal, "mobile entries");
  Check(mobiles.textBytes() <= MobileQueue::kMaxTextTotal, "mobile text");
  for (std::size_t i = 0; i < mobiles.size(); ++i)
    Check(mobiles.textBytesFor(mobiles.at(i).to) <= MobileQueue::kMaxTextPerPhone,
          "mobile text per phone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FreshFiles();
  FakeHost host;
  FakeChecker checker(host);
  tovalo::ini::IniTab engine(tovalo::ini::IniTabMode::Doriradu);
  CoreOptions options;
  options.dataDir = DataDir();
  options.computerName = "FUZZ";
  options.iniEngine = &engine;
  options.passwordChecker = &checker;
  auto core = std::make_unique<DoriraduCore>(host, options);
  core->Start();
  Management management = core->management();

  Input in(data, size);
  std::vector<Peer> clients;
  std::vector<ConnectionId> managers;
  const auto client = [&]() -> Peer* {
    return clients.empty() ? nullptr : &clients[in.Byte() % clients.size()];
  };
  // The adapter reads what the kernel holds whenever the core reads at all.
  const auto deliver = [&](Peer& peer) {
    while (!peer.unread.empty() && !host.conn(peer.id).readingPaused) {
      const std::size_t n = std::min(peer.unread.size(), kMaxFeed);
      const std::string chunk = peer.unread.substr(0, n);
      peer.unread.erase(0, n);
      core->OnClientBytes(peer.id, chunk);
    }
  };
  for (int step = 0; step < 400 && !in.empty(); ++step) {
    switch (in.Byte() % 10) {
      case 0:
        if (clients.size() < 8)
          clients.push_back({core->OnClientConnected("10.0.0." + std::to_string(in.Byte() % 3),
                                                     "pc", in.Byte() % 2 == 0),
                             {}});
        break;
      case 1:
        if (managers.size() < 3)
          managers.push_back(management.OnConnected("10.0.0.2", "mgr", in.Byte() % 2 == 0));
        break;
      case 2:
        if (Peer* p = client()) {
          p->unread += in.Bytes(in.Size(4096));
          deliver(*p);
        }
        break;
      case 3:
        if (Peer* p = client()) {
          p->unread += RecordShaped(in);
          deliver(*p);
        }
        break;
      case 4:
        if (!managers.empty()) {
          const ConnectionId id = managers[in.Byte() % managers.size()];
          management.OnBytes(id, in.Byte() % 2 ? RecordShaped(in) : in.Bytes(in.Size(2048)));
        }
        break;
      case 5:
        if (Peer* p = client()) {
          host.conn(p->id).pending /= (in.Byte() % 4 + 1);  // the peer read some
          core->OnClientBytesWritten(p->id);
        }
        break;
      case 6:
        if (Peer* p = client()) {
          host.PeerCloses(p->id);
          core->OnClientClosed(p->id);
        }
        break;
      case 7:
        host.AdvanceBy(std::chrono::milliseconds(std::size_t{in.Byte()} * 500));
        break;
      case 8:
        host.countPending = !host.countPending;
        break;
      case 9:
        if (!checker.waiting.empty()) {
          auto done = std::move(checker.waiting.front());
          checker.waiting.pop_front();
          done(in.Byte() % 2 == 0);
        }
        break;
    }
    host.RunPending();
    for (Peer& peer : clients) deliver(peer);
    CheckBounds(*core, host);
  }
  core->Stop();
  core.reset();
  return 0;
}
