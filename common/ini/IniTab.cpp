/*
 * Keeps whole INI files as parsed tables in memory and serves reads and writes from them. Every
 * public access goes through Impl::Select, which loads a path on first use, except a discard,
 * which only drops the cached copy. Changes stay in memory until Save serialises the table and
 * replaces the file. Reads look through all sections of a name for a key, while writes act on the
 * first one.
 */
#include "common/ini/IniTab.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "common/ini/IniTabFiles.h"
#include "common/ini/IniTabGrammar.h"

namespace tovalo::ini {
namespace {

constexpr char kListEnd = '\0';

// Compares the text itself, so a caller passing "0" is taken to mean a missing argument. Empty
// text is not null.
bool IsNull(std::string_view text) { return text == kNullMarker; }

// One cached file: its table and how its load went.
struct IniTabFile {
  IniTable table;
  std::error_code loadError;
  bool unreadable = false;  // the file exists but could not be read: never save over it
};

// Unscrambling has to come before parsing. A failed load still yields a table, with the error kept
// beside it for LoadError and Save.
IniTabFile LoadFile(std::string_view path, IniTabMode mode) {
  IniFileText text = ReadOrCreateIniFile(std::string(path));
  if (mode == IniTabMode::Doriradu) ScrambleConfigText(text.bytes, path);
  IniTabFile file;
  file.table = Parse(text.bytes, mode);
  file.loadError = text.error;
  file.unreadable = text.unreadable;
  return file;
}

// Each name gets its own NUL, the last one too: "a" and "bc" give five characters. No names give
// an empty text.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list.append(name).push_back(kListEnd);
  return list;
}

std::vector<std::string> SectionNamesOf(const IniTable& table) {
  std::vector<std::string> names;
  names.reserve(table.sections().size());
  for (const IniTabSection& s : table.sections()) names.push_back(s.name());
  return names;
}

// The value of the first matching key, looking through every section of that name in order.
const std::string* FindValue(const IniTable& table, std::string_view section,
                             std::string_view key) {
  // A section lacking the key does not end the search; a later section of the same name may still
  // supply it.
  for (std::size_t pos : table.Find(section)) {
    const IniTabSection& s = table.sections()[pos];
    const std::size_t k = s.FindKey(key);
    if (k != IniTabSection::npos) return &s.values()[k];
  }
  return nullptr;
}

std::string ReadResult(const IniTable& table, std::string_view section, std::string_view key,
                       std::string_view def) {
  // Tested first, so the key is ignored when the section is null.
  if (IsNull(section)) return NameList(SectionNamesOf(table));
  if (IsNull(key)) {
    const IniTabSection* s = table.First(section);
    // A section that exists without keys gives an empty list; def is only for a missing section.
    return s ? NameList(s->keys()) : std::string(def);
  }
  const std::string* value = FindValue(table, section, key);
  return value ? *value : std::string(def);
}

// Key given, section found: writes act on the first section of the name only.
int WriteKey(IniTabSection& s, std::string_view key, std::string_view value, IniTabMode mode) {
  const std::size_t k = s.FindKey(key);
  if (k != IniTabSection::npos) {
    if (IsNull(value)) {
      s.Erase(k);
    } else {
      // Checked before the table is touched, so a refusal leaves the old value in place.
      if (!CanStoreValue(value)) return 0;
      s.SetValue(k, std::string(value));  // the stored names keep their letter case
    }
    return 1;
  }
  // Deleting a key that is not there counts as done.
  if (IsNull(value)) return 1;
  if (!CanStoreKey(key, mode) || !CanStoreValue(value)) return 0;
  s.Append(std::string(key), std::string(value));
  return 1;
}

int WriteTable(IniTable& table, std::string_view section, std::string_view key,
               std::string_view value, IniTabMode mode) {
  const auto positions = table.Find(section);
  if (positions.empty()) {
    // There is nothing to delete, and no section is created for it.
    if (IsNull(key) || IsNull(value)) return 1;
    // All three texts are checked before the section is appended, so a refusal leaves no empty
    // section behind.
    if (!CanStoreSectionName(section) || !CanStoreKey(key, mode) || !CanStoreValue(value)) {
      return 0;
    }
    table.Append(std::string(section)).Append(std::string(key), std::string(value));
    return 1;
  }
  if (IsNull(key)) {
    // Only the first section of the name goes; a second one then becomes the first.
    table.Erase(positions.front());
    return 1;
  }
  return WriteKey(*table.First(section), key, value, mode);
}

}  // namespace

struct IniTab::Impl {
  std::unordered_map<std::string, IniTabFile, TextHash, std::equal_to<>> cache;

  // Paths are compared as exact text, so two spellings of one file get two separate tables. The
  // reference survives later loads, since unordered_map does not move its elements, but not a
  // discard of that path.
  IniTabFile& Select(std::string_view path, IniTabMode mode) {
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(std::string(path), LoadFile(path, mode)).first;
    return it->second;
  }
};

IniTab::IniTab(IniTabMode mode) : mode_(mode), impl_(new Impl) {}

IniTab::~IniTab() { delete impl_; }

int IniTab::Read(std::string_view section, std::string_view key, std::string_view def,
                 std::string& buffer, std::string_view path) {
  const std::string result = ReadWhole(section, key, def, path);
  // The buffer's size is its capacity, and no NUL is added: "hello" into a buffer of 4 copies
  // "hell" and returns 4. The INT_MAX bound keeps the length within the return type.
  const std::size_t n = std::min({result.size(), buffer.size(), std::size_t{INT_MAX}});
  std::copy_n(result.data(), n, buffer.data());
  return static_cast<int>(n);
}

std::string IniTab::ReadWhole(std::string_view section, std::string_view key, std::string_view def,
                              std::string_view path) {
  return ReadResult(impl_->Select(path, mode_).table, section, key, def);
}

std::vector<std::string> IniTab::SectionNames(std::string_view path) {
  return SectionNamesOf(impl_->Select(path, mode_).table);
}

std::vector<std::string> IniTab::KeyNames(std::string_view section, std::string_view path) {
  const IniTabSection* s = impl_->Select(path, mode_).table.First(section);
  return s ? s->keys() : std::vector<std::string>{};
}

int IniTab::Write(std::string_view section, std::string_view key, std::string_view value,
                  std::string_view path) {
  // Changes not yet saved are lost with the cached copy.
  if (IsNull(section)) {
    // Discard: the next access reads the file again.
    if (auto it = impl_->cache.find(path); it != impl_->cache.end()) impl_->cache.erase(it);
    return 0;
  }
  return WriteTable(impl_->Select(path, mode_).table, section, key, value, mode_);
}

std::error_code IniTab::Save(std::string_view path) {
  const IniTabFile& file = impl_->Select(path, mode_);
  if (file.unreadable) return file.loadError;
  // Scrambling works on this fresh text, so the cached table stays plain and usable after the
  // save.
  std::string text = SerializeTable(file.table);
  if (mode_ == IniTabMode::Doriradu) ScrambleConfigText(text, path);
  return ReplaceIniFile(std::string(path), text);
}

std::string IniTab::Serialize(std::string_view path) {
  return SerializeTable(impl_->Select(path, mode_).table);
}

// The reference lasts until the path is discarded by Write or the engine is destroyed.
const IniTable& IniTab::Table(std::string_view path) { return impl_->Select(path, mode_).table; }

// Tells about the load only; the outcome of a Save is not recorded here.
std::error_code IniTab::LoadError(std::string_view path) {
  return impl_->Select(path, mode_).loadError;
}

namespace {
// A local static is set up on first call, so the mode can be used even while other statics are
// being initialised.
IniTabMode& ProcessMode() {
  static IniTabMode mode = IniTabMode::Doriradu;
  return mode;
}
}  // namespace

// The mode is read once, when the engine is built on the first call. A later SetProcessIniTabMode
// does not change this engine.
IniTab& ProcessIniTab() {
  static IniTab engine(ProcessMode());
  return engine;
}

void SetProcessIniTabMode(IniTabMode mode) { ProcessMode() = mode; }

}  // namespace tovalo::ini
