#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace tovalo::ini {

// Permissions of a settings file the engine creates.
inline constexpr unsigned kNewFileMode = 0600;

struct IniFileText {
  std::string bytes;
  // Set when the file could not be read or created; bytes is then empty.
  std::error_code error;
  // True when a file exists at the path but could not be read: saving over it would lose it.
  bool unreadable = false;
};

// Reads the whole file. A missing file whose "<path>.tmx" exists (a save stopped between its
// two renames) is first restored from the ".tmx"; a file missing altogether is created empty.
IniFileText ReadOrCreateIniFile(const std::string& path);

// Replaces the file with bytes: writes and flushes "<path>.tmp", renames the file to
// "<path>.tmx", the ".tmp" to the path, and deletes the ".tmx". A missing file is simply
// created from the ".tmp". A replaced file keeps its permissions; a new one gets
// kNewFileMode. On failure the file at the path is left as it was.
std::error_code ReplaceIniFile(const std::string& path, std::string_view bytes);

}  // namespace tovalo::ini
