#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::ini {
class IniTab;
}

namespace tovalo::install {

// One entry of "Setup1 Files": "@name,destination,condition,..." (the later fields, the
// date and the version, are the setup program's business and not read).
struct ListedFile {
  std::string key;
  std::string name;
  std::string destination;
  std::string condition;  // "$(IfFile NAME)": copied only when the list also names NAME
};

// "Icon"n, "Title"n, "StartIn"n of a shortcut group.
struct ListedShortcut {
  std::string icon, title, startIn;
};

// A group of "IconGroups"; "startup" (any letter case) is the autostart group.
struct ShortcutGroup {
  std::string name;
  bool startup = false;
  std::vector<ListedShortcut> shortcuts;
};

struct SetupList {
  std::vector<ListedFile> files;
  std::vector<ShortcutGroup> groups;
};

// Splits a file entry; nothing when it does not start with "@" or names no file.
std::optional<ListedFile> ParseFileEntry(std::string_view key, std::string_view entry);

// Reads setup.lst through the engine. Nothing, with the reason in error, when the file
// cannot be read or an entry is malformed.
std::optional<SetupList> ReadSetupList(ini::IniTab& engine, const std::string& path,
                                       std::string& error);

}  // namespace tovalo::install
