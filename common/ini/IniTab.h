#pragma once
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/ini/IniTabMode.h"
#include "common/ini/IniTable.h"

namespace tovalo::ini {

// The null marker: stands for a missing section, key or value.
inline constexpr std::string_view kNullMarker = "0";

// Scrambles or unscrambles text in place, chosen by the last ten characters of path.
void ScrambleConfigText(std::string& text, std::string_view path);
// The key phrase the last ten characters of path select ("config.tvl", "obiles.tvl",
// letter case included), or the empty text when the file is stored plain.
std::string_view ScrambleKeyFor(std::string_view path);

// The INI table engine: a per-process cache of whole files keyed by exact path.
// Reads and writes touch only the cache; Save writes a file back through ".tmp"/".tmx".
class IniTab {
 public:
  explicit IniTab(IniTabMode mode);
  ~IniTab();
  IniTab(const IniTab&) = delete;
  IniTab& operator=(const IniTab&) = delete;

  // The platform-style read: copies the result into the front of buffer (a value, the key
  // list of a section when key is the null marker, every section name when section is the
  // null marker; lists are names each followed by NUL), leaves the rest of buffer as it
  // was, and returns the result's length. A result longer than buffer is cut to fit.
  int Read(std::string_view section, std::string_view key, std::string_view def,
           std::string& buffer, std::string_view path);
  // The same result, whole, with no buffer limit.
  std::string ReadWhole(std::string_view section, std::string_view key, std::string_view def,
                        std::string_view path);
  // Section names in table order; key names of the first section of that name.
  std::vector<std::string> SectionNames(std::string_view path);
  std::vector<std::string> KeyNames(std::string_view section, std::string_view path);

  // Set a value, delete a key (value = null marker), delete a section (key = null marker)
  // or discard the cached copy (section = null marker, returns 0). Returns 1 otherwise,
  // except that a value the file could not carry back unchanged (see CanStoreValue and
  // its kin in IniTabGrammar.h) is refused: nothing changes and the result is 0.
  int Write(std::string_view section, std::string_view key, std::string_view value,
            std::string_view path);

  // Writes the cached table of path to disk. Empty error code on success. Refused with the
  // load's error when the file existed but could not be read, so it is never overwritten.
  std::error_code Save(std::string_view path);

  // The text Save would write (before scrambling), for comparisons and dumps.
  std::string Serialize(std::string_view path);

  // The cached table of path (loaded first if need be).
  const IniTable& Table(std::string_view path);
  // What went wrong when path was loaded into the cache (restoring, creating or reading
  // it); empty when the load went well.
  std::error_code LoadError(std::string_view path);

  IniTabMode mode() const { return mode_; }

 private:
  struct Impl;
  IniTabMode mode_;
  Impl* impl_;
};

// The engine this process uses (the Doriradu's unless set otherwise before first use).
IniTab& ProcessIniTab();
void SetProcessIniTabMode(IniTabMode mode);

}  // namespace tovalo::ini
