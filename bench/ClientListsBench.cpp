// From "accepted" to the people lists drawn: the client core takes "accepted" and the first
// "userlist" of a directory of N users, and the main window draws its lists (offscreen).
#include <QApplication>
#include <QListWidget>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/core/ClientCore.h"
#include "client/ui/MainWindow.h"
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
  TimerHandle Schedule(std::chrono::milliseconds, std::function<void()>) override {
    return ++next_;
  }
  void Cancel(TimerHandle) override {}
  void CancelAll() override {}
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
    if (i % 3 == 0) connected.push_back(all.back());
  }
  const std::string accepted = wire::BuildAccepted(
      "User 100001\x83User 100002\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86",
      "", true, "User 100000");
  const std::string userList = wire::BuildUserList(connected, all, {"Van", "Boss phone"});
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
    window.RenderPeople();
    QPixmap drawn = window.grab();
    benchmark::DoNotOptimize(drawn);
    if (window.fullList()->count() != users + 1) state.SkipWithError("the full list is incomplete");
  }
  state.counters["users"] = users;
}
BENCHMARK(AcceptedToListsDrawn)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
