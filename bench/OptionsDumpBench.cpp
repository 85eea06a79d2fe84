// The options dump the Manager receives for a directory of 100,000 users, as the Doriradu
// builds it from its saved config.tvl: its size (the counter dump_bytes, against the
// Manager's bound of 64 MiB for one record) and the time to build it. "fresh": every user
// as the Doriradu adds one; "in_use": every user with a personal list of 10 names saved.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/ini/IniTab.h"
#include "common/text/DefaultSettings.h"
#include "common/text/FieldText.h"
#include "common/wire/ManagerMessages.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/OptionsDump.h"

namespace {

using namespace tovalo;

constexpr int kUsers = 100'000;
constexpr std::size_t kManagerRecordBound = std::size_t{64} << 20;

std::string PersonalList(int user) {
  std::string list;
  for (int i = 1; i <= 10; ++i) list += "Colleague " + std::to_string((user + i) % kUsers) + '\x83';
  return list;
}

// Saves a config.tvl of kUsers users in a fresh folder; its path.
std::string SaveDirectory(const std::filesystem::path& folder, bool inUse) {
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  doriradu::Configuration config(folder.string(), engine);
  config.ReleaseWriteHold();
  std::vector<std::string> notes;
  config.WriteMissingGeneralDefaults(config.ReadSettings(notes));
  for (int i = 0; i < kUsers; ++i) {
    const std::string login = "user" + std::to_string(i);
    config.AddUser(login, "Alias of user " + std::to_string(i), "No");
    if (inUse)
      config.SetUserValue(login, "Settings", PersonalList(i) + std::string(text::kDefaultSettings));
  }
  config.SaveConfig();
  return config.configPath();
}

// What the Doriradu sends for "optionsdump", as it does.
std::string BuildDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  ini::ScrambleConfigText(text, path);
  return wire::BuildOptionsDump(
      text::MakeSafe(text::FieldKind::RecordField, doriradu::WithoutManagerPassword(text)));
}

void BM_OptionsDump100kUsers(benchmark::State& state) {
  const bool inUse = state.range(0) != 0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tovalo2-dump-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = SaveDirectory(folder, inUse);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string dump = BuildDump(path);
    bytes = dump.size();
    benchmark::DoNotOptimize(dump.data());
  }
  std::filesystem::remove_all(folder);
  state.SetLabel(inUse ? "in_use" : "fresh");
  state.counters["dump_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_user"] = static_cast<double>(bytes) / kUsers;
  state.counters["share_of_bound"] = static_cast<double>(bytes) / kManagerRecordBound;
}
BENCHMARK(BM_OptionsDump100kUsers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
