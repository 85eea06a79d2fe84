/*
 * Reads the setup list into plain structures through the ini engine. ReadSetupList makes sure that
 * the file exists and loads, then walks the file entries, each taken apart by ParseFileEntry, and
 * after them the groups, where a group's name is also the section that holds its shortcuts. A
 * malformed file entry fails the whole read, while group and icon keys that do not fit the pattern
 * are skipped.
 */
#include "install/core/SetupList.h"
#include "install/core/AsciiText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/ini/IniTab.h"
#include "common/ini/cInifile.h"

namespace tovalo::install {
namespace {

// The number after a key's prefix ("Icon12" -> "12"), or empty when the key is not one.
std::string NumberAfter(std::string_view key, std::string_view prefix) {
  // Only the key is lowered, so prefix must be given in lower case. "PrivateGroup1" does not start
  // with "group" and is thus not taken for a group.
  if (key.size() <= prefix.size() || Lower(key.substr(0, prefix.size())) != prefix) return {};
  const std::string_view rest = key.substr(prefix.size());
  if (!std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
    return {};
  return std::string(rest);
}

// The section and key stay selected in ini after the call, so each read sets both anew.
std::string Read(ini::cInifile& ini, const std::string& section, const std::string& key) {
  ini.setSection(section);
  ini.setKey(key);
  return ini.ValueWhole();
}

std::vector<std::string> Keys(ini::cInifile& ini, const std::string& section) {
  ini.setSection(section);
  return ini.KeyNamesWhole();
}

}  // namespace

std::optional<ListedFile> ParseFileEntry(std::string_view key, std::string_view entry) {
  if (entry.empty() || entry.front() != '@') return std::nullopt;
  entry.remove_prefix(1);
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = entry.find(',', start);
    // For the last field comma is npos and the count runs past the end, which substr cuts to what
    // is left. Empty fields are kept, because destination and condition are told apart by position
    // alone.
    fields.emplace_back(entry.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields[0].empty()) return std::nullopt;
  ListedFile file;
  file.key = std::string(key);
  file.name = fields[0];
  // A missing destination stays empty here and is refused later by PlanCopies.
  if (fields.size() > 1) file.destination = fields[1];
  if (fields.size() > 2) file.condition = fields[2];
  return file;
}

std::optional<SetupList> ReadSetupList(ini::IniTab& engine, const std::string& path,
                                       std::string& error) {
  std::error_code exists;
  // The engine creates a missing file; a setup list that is not there is an error here.
  if (!std::filesystem::is_regular_file(path, exists)) {
    error = "the setup list " + path + " is missing";
    return std::nullopt;
  }
  if (const std::error_code load = engine.LoadError(path)) {
    error = "cannot read " + path + ": " + load.message();
    return std::nullopt;
  }
  ini::cInifile ini(engine);
  ini.setPath(path);
  ini.setDefault("");

  SetupList list;
  for (const std::string& key : Keys(ini, "Setup1 Files")) {
    const std::string entry = Read(ini, "Setup1 Files", key);
    auto file = ParseFileEntry(key, entry);
    if (!file) {
      error = "the entry " + key + "=" + entry + " of \"Setup1 Files\" names no file";
      return std::nullopt;
    }
    list.files.push_back(std::move(*file));
  }

  for (const std::string& key : Keys(ini, "IconGroups")) {
    if (NumberAfter(key, "group").empty()) continue;
    ShortcutGroup group;
    group.name = Read(ini, "IconGroups", key);
    // Without a name there is no section to look for shortcuts in.
    if (group.name.empty()) continue;
    group.startup = Lower(group.name) == "startup";
    for (const std::string& iconKey : Keys(ini, group.name)) {
      const std::string n = NumberAfter(iconKey, "icon");
      if (n.empty()) continue;
      // The number is used as the text found in the key: "Icon01" is matched with "Title01" and
      // "StartIn01", not with "Title1".
      group.shortcuts.push_back({Read(ini, group.name, iconKey), Read(ini, group.name, "Title" + n),
                                 Read(ini, group.name, "StartIn" + n)});
    }
    list.groups.push_back(std::move(group));
  }
  return list;
}

}  // namespace tovalo::install
