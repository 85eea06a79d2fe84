// Arbitrary bytes as a settings file: parsed in memory in both modes, then loaded from a real
// file by the engine in both modes (once as config.tvl, so the scrambler runs). Checks that a
// saved table reads back the same, that reads agree with the table, and that nothing crashes.
// Set TMPDIR to a memory file system to spare the disk the flushes of every save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/IniTab.h"
#include "common/ini/IniTabGrammar.h"

namespace {

using namespace tovalo::ini;

void Check(bool ok) {
  if (!ok) std::abort();
}

// One folder for the whole process, removed at exit.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-initab-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

const Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// What a save keeps of a table: every section but those with an empty name.
IniTable Writable(const IniTable& table) {
  IniTable kept;
  for (const IniTabSection& s : table.sections()) {
    if (s.name().empty()) continue;
    IniTabSection& copy = kept.Append(s.name());
    for (std::size_t i = 0; i < s.size(); ++i) copy.Append(s.keys()[i], s.values()[i]);
  }
  return kept;
}

void CheckParseRoundTrip(std::string_view text, IniTabMode mode) {
  const IniTable table = Parse(text, mode);
  const std::string saved = SerializeTable(table);
  const IniTable again = Parse(saved, mode);
  Check(again == Writable(table));
  Check(SerializeTable(again) == saved);
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// Reads through the engine agree with the table: the first section of a name answers for
// its keys and its key list, in any letter case, whole and through a small buffer.
void CheckReads(IniTab& engine, const std::string& path) {
  const IniTable& table = engine.Table(path);
  std::size_t budget = 64;
  for (const IniTabSection& s : table.sections()) {
    if (budget-- == 0) break;
    if (s.name() == kNullMarker || table.First(s.name()) != &s) continue;
    std::string list;
    for (const std::string& key : s.keys()) list.append(key).push_back('\0');
    Check(engine.ReadWhole(Upper(s.name()), kNullMarker, "-", path) == list);
    for (std::size_t i = 0; i < s.size() && i < 4; ++i) {
      const std::string& key = s.keys()[i];
      if (key == kNullMarker) continue;
      const std::string& value = s.values()[s.FindKey(key)];
      Check(engine.ReadWhole(s.name(), Upper(key), "-", path) == value);
      std::string buffer(7, ' ');
      const int n = engine.Read(s.name(), key, "-", buffer, path);
      Check(static_cast<std::size_t>(n) == std::min<std::size_t>(value.size(), 7));
      Check(buffer.compare(0, n, value, 0, n) == 0);
    }
  }
}

void CheckFile(std::string_view input, const std::string& path, IniTabMode mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(input.data(), static_cast<std::streamsize>(input.size()));
  IniTab engine(mode);
  CheckReads(engine, path);
  engine.Write("fuzz", "key", "value", path);
  const std::vector<std::string> names = engine.SectionNames(path);
  if (!names.empty() && names.back() != kNullMarker)
    engine.Write(names.back(), kNullMarker, kNullMarker, path);
  const std::string expected = engine.Serialize(path);
  Check(!engine.Save(path));
  IniTab reader(mode);
  Check(reader.Serialize(path) == expected);
  CheckReads(reader, path);
  Check(engine.Write(kNullMarker, kNullMarker, kNullMarker, path) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckParseRoundTrip(input, IniTabMode::Doriradu);
  CheckParseRoundTrip(input, IniTabMode::Install);
  CheckFile(input, TheFolder().File("config.tvl"), IniTabMode::Doriradu);
  CheckFile(input, TheFolder().File("setup.lst"), IniTabMode::Install);
  CheckFile(input, TheFolder().File("plain.ini"), IniTabMode::Doriradu);
  return 0;
}
