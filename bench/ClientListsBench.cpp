// The client's lists in the GUI thread (offscreen): from "accepted" to the people lists
// drawn, and one incoming message while the inbox holds 10,000 entries.
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Record.h"

namespace {

using namespace tovalo;
using namespace tovalo::client;

// A host that keeps nothing: the benchmark drives the core directly.
class QuietHost : public ClientHost {
 public:
  void Connect(const std::string&, std::uint16_t) override {}
  void Close() override {}
  void Send(std::string_view) override {}
  SocketState State() override { return SocketState::Connected; }
  // Counts up 1, 2, 3 and so on as handles and drops the callback, so no timer the core asks for
  // ever fires during a run.
  TimerHandle Schedule(std::chrono::milliseconds, std::function<void()>) override {
    return ++next_;
  }
  void Cancel(TimerHandle) override {}
  void CancelAll() override {}
  // The clock stands still, so the time elapsed between two readings is 0 ms.
  std::int64_t MonotonicMs() override { return 0; }
  wire::LocalDateTime Now() override { return {}; }
  void Tone(int, int) override {}
  void StartStatusText(const std::string&, bool) override {}

 private:
  TimerHandle next_ = 0;
};

void AcceptedToListsDrawn(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  std::vector<std::string> all, connected;
  for (int i = 0; i < users; ++i) {
    all.push_back("User " + std::to_string(100000 + i));
    // Every third user is connected, starting with the first: 334 of 1,000 or 3,334 of 10,000.
    if (i % 3 == 0) connected.push_back(all.back());
  }
  // The literal is cut after \x86 because a hex escape swallows every hex digit that follows:
  // "\x861" would be read as one escape, out of range for a char.
  const std::string accepted = wire::BuildAccepted(
      "User 100001\x83User 100002\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86",
      "", true, "User 100000");
  const std::string userList = wire::BuildUserList(connected, all, {"Van", "Boss phone"});
  // Host, core and window are built anew in each pass, so their construction and teardown count in
  // the time. The order of declaration matters: the window refers to the core and the core to the
  // host, so they must go in reverse.
  for (auto _ : state) {
    QuietHost host;
    ClientConfig config;
    config.loginName = "user100000";
    ClientCore core(host, config);
    ui::MainWindow window(core);
    window.resize(640, 400);
    core.OnConnected();
    core.OnBytes(accepted);
    core.OnBytes(userList);
    // This loop runs no events itself, so the lists are rendered by a direct call before the
    // picture is taken.
    window.RenderPeople();
    // The window is never shown; grab() paints it into a pixmap, which brings the drawing into the
    // measured time.
    QPixmap drawn = window.grab();
    benchmark::DoNotOptimize(drawn);
    // The full list has one row more than there are users: 1,001 for 1,000.
    if (window.fullList()->model()->rowCount() != users + 1)
      state.SkipWithError("the full list is incomplete");
  }
  state.counters["users"] = users;
}
BENCHMARK(AcceptedToListsDrawn)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One "message" record while the inbox holds 10,000 entries of 1,000 characters: the core
// takes it (the oldest entry goes), then the windows draw what changed. Banners go to the
// desktop notification (a no-op here), so the time is the lists'.
void IncomingMessageWithInboxFull(benchmark::State& state) {
  constexpr int kHeld = 10'000;
  const std::string text(1000, 'x');
  std::string blob;
  // Each entry is date, sender, text, an empty field and SAVED, each ended by 0x8F, and the entry
  // itself by 0x90. The minutes run from 10 to 59, so they keep two digits: entry 49 is at
  // 09:59:00, entry 50 at 09:10:00 again.
  for (int i = 0; i < kHeld; ++i)
    blob += "2026/12/18 09:" + std::to_string(10 + i % 50) + ":00\x8f" + "User " +
            std::to_string(i % 300) + "\x8f" + text + "\x8f\x8fSAVED\x8f\x90";
  const std::string accepted = wire::BuildAccepted(
      "\x86"
      "1\x86"
      "2\x86"
      "False\x86"
      "100\x86",
      blob, true, "Alice");
  QuietHost host;
  ClientConfig config;
  config.loginName = "alice";
  ClientCore core(host, config);
  // Declared before the store, so the folder outlives it and is removed afterwards with whatever
  // was saved there.
  QTemporaryDir dir;
  platform::SettingsStore store(QDir(dir.path()).filePath("Tovalo2.conf"));
  ui::ClientWindows::Hooks hooks;
  hooks.notify = [](const QString&) {};
  hooks.platformName = "wayland";
  ui::ClientWindows windows(core, store, std::move(hooks));
  // Set before the first bytes go in, so the windows are already listening when the inbox is
  // filled.
  core.setEvents(&windows);
  windows.mainWindow().resize(900, 700);
  windows.mainWindow().show();
  core.OnConnected();
  core.OnBytes(accepted);
  // Works off the events of the initial fill here, so that the first pass doesn't pay for them.
  QApplication::processEvents();
  if (core.inbox().size() != kHeld) state.SkipWithError("the inbox was not filled");
  int n = 0;
  for (auto _ : state) {
    // The growing number makes each text different from the one before.
    core.OnBytes(
        wire::BuildRecord("message", "Bob", text + std::to_string(++n), "2026/12/18 10:00:00"));
    // Delivers what the core's change has posted, then handles the remaining events, so each pass
    // pays for its own redraw.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  if (core.inbox().size() != kHeld) state.SkipWithError("the inbox did not stay full");
  state.counters["held"] = static_cast<double>(core.inbox().size());
  // The windows are destroyed before the core, so the core must let go of its pointer to them
  // first.
  core.setEvents(nullptr);
}
BENCHMARK(IncomingMessageWithInboxFull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin while it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Takes Qt's own options out of argc and argv, so the benchmark library parses what is left.
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
