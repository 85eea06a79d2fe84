// The CPU that banner scrolling costs: frmMessage with long texts running as tickers and short
// ones coming to rest, Timer1 at its default interval and the step of 100 twips. Prints the
// process's CPU time (user + system) over the run as a share of one core.
//   bench_banner_scroll [seconds=10] [interval ms=100] [tickers=3] [short texts=3]
#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "client/core/BannerMenu.h"
#include "client/core/Banners.h"
#include "client/ui/BannerWindow.h"

namespace {

struct NoDialogs : tovalo::client::BannerDialogs {
  void Warning(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowText(const std::string&, const std::string&) override {}
  void ReplyTo(const std::string&) override {}
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Arg(int argc, char** argv, int i, int fallback) {
  return argc > i ? std::stoi(argv[i]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = Arg(argc, argv, 1, 10);
  const int interval = Arg(argc, argv, 2, 100);
  const int tickers = Arg(argc, argv, 3, 3);
  const int shorts = Arg(argc, argv, 4, 3);

  tovalo::client::Banners banners;
  NoDialogs dialogs;
  tovalo::client::ui::BannerWindow window(banners, dialogs, [] { return std::string(); });
  window.ApplyOptions(QColor(0, 0, 255), QColor(255, 255, 192), interval);
  for (int i = 0; i < tickers; ++i) {
    std::string text = "At 2026/12/16 09:00:00 from Bob; ";
    while (text.size() < 2'000)
      text += "the quick brown fox jumps over the lazy dog " + std::to_string(i) + " ";
    banners.Add(text);
    window.OnBannerAdded();
  }
  for (int i = 0; i < shorts; ++i) {
    banners.Add("At 2026/12/16 09:00:0" + std::to_string(i) + " from Carol; Lunch?");
    window.OnBannerAdded();
  }

  // A second to settle (the window shows, the short texts come in), then the measured run.
  double cpuStart = 0;
  QTimer::singleShot(1'000, [&] { cpuStart = CpuSeconds(); });
  QTimer::singleShot(1'000 + seconds * 1'000, [&] {
    const double share = (CpuSeconds() - cpuStart) / seconds * 100.0;
    std::printf(
        "banner scrolling: %d tickers, %d resting, Timer1 %d ms, step 100 twips: %.2f %% of one "
        "core over %d s\n",
        tickers, shorts, interval, share, seconds);
    std::fflush(stdout);
    app.quit();
  });
  return app.exec();
}
