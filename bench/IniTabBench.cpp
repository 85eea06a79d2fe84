// The Doriradu's heaviest use of the settings engine: a config.tvl of 10,000 users, four
// keys each with 2 KiB values (about 80 MB scrambled), loaded, read 10,000 times and saved.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/ini/IniTab.h"
#include "common/ini/IniTabGrammar.h"
#include "common/ini/cInifile.h"

namespace {

using namespace tovalo::ini;

constexpr int kUsers = 10000;
constexpr int kReads = 10000;
constexpr std::size_t kValueSize = 2048;
// The read benchmark picks an index with rng() % 4, so that number must follow the length of this
// list.
const char* const kKeys[] = {"Alias", "AllowSMS", "Settings", "Messages"};

// Shared by the text's builder and the reads, so that the sections asked for exist: user0 to
// user9999.
std::string UserName(int i) { return "user" + std::to_string(i); }

// The fixed seed gives the same text on every run, which keeps results comparable. Each line
// brings its own line break in front, so the text ends with the last value and no break.
std::string PlainConfig() {
  std::string text = "[#General]\r\nServerPort=5124\r\nServerManagerPort=5127";
  std::mt19937 rng(1);
  for (int i = 0; i < kUsers; ++i) {
    text += "\r\n[" + UserName(i) + "]";
    for (const char* key : kKeys) {
      std::string value(kValueSize, 'a');
      for (char& c : value) c = static_cast<char>('a' + rng() % 26);
      text.append("\r\n").append(key).append("=").append(value);
    }
  }
  return text;
}

// One scrambled config.tvl in a temporary folder, made once and removed at exit.
class ConfigFile {
 public:
  ConfigFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovalo-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so dir_ can be set only after it.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    path_ = (dir_ / "config.tvl").string();
    plain_ = PlainConfig();
    // Scrambling works in place, so it gets a copy and plain_ stays readable for the parse
    // benchmark and the byte counts.
    std::string scrambled = plain_;
    ScrambleConfigText(scrambled, path_);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a benchmark opens it.
    std::ofstream(path_, std::ios::binary)
        .write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
  }
  ~ConfigFile() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }
  const std::string& plain() const { return plain_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
  std::string plain_;
};

// The file is made on the first call, so a run whose filter picks no benchmark here doesn't build
// it. All benchmarks share it, and BM_SaveConfig rewrites it: user42's Messages is then a short
// number on disk, while plain() keeps the first text.
const ConfigFile& Config() {
  static ConfigFile file;
  return file;
}

void BM_LoadConfig(benchmark::State& state) {
  const ConfigFile& file = Config();
  for (auto _ : state) {
    // A new engine per pass holds nothing yet, so asking for one value makes it load the whole
    // file.
    IniTab engine(IniTabMode::Doriradu);
    benchmark::DoNotOptimize(engine.ReadWhole("#General", "ServerPort", "", file.path()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.plain().size()));
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMillisecond);

void BM_ParseInMemory(benchmark::State& state) {
  const ConfigFile& file = Config();
  for (auto _ : state) benchmark::DoNotOptimize(Parse(file.plain(), IniTabMode::Doriradu));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.plain().size()));
}
BENCHMARK(BM_ParseInMemory)->Unit(benchmark::kMillisecond);

// 10,000 reads of random users' values through cInifile, as the Doriradu reads them.
void BM_TenThousandValueReads(benchmark::State& state) {
  const ConfigFile& file = Config();
  IniTab engine(IniTabMode::Doriradu);
  cInifile ini(engine);
  ini.setPath(file.path());
  ini.Value();  // load outside the timing
  // The generator isn't reset between passes, so each pass goes on to other users, in the same
  // order on every run.
  std::mt19937 rng(2);
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      // Section and key are kept in the object, so both must be set before Value() reads.
      ini.setSection(UserName(static_cast<int>(rng() % kUsers)));
      ini.setKey(kKeys[rng() % 4]);
      benchmark::DoNotOptimize(ini.Value());
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_TenThousandValueReads)->Unit(benchmark::kMillisecond);

// The whole save: build the text, scramble, write and flush ".tmp", the renames.
void BM_SaveConfig(benchmark::State& state) {
  const ConfigFile& file = Config();
  IniTab engine(IniTabMode::Doriradu);
  // Loads the file before the timing, so the loop measures the change and the save.
  engine.ReadWhole("#General", "ServerPort", "", file.path());
  int n = 0;
  for (auto _ : state) {
    // A new number in each pass means there is a real change to save.
    engine.Write("user42", "Messages", std::to_string(++n), file.path());
    // Save returns an error code, which is true on failure.
    if (engine.Save(file.path())) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.plain().size()));
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);

}  // namespace
