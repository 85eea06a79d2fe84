#pragma once
#include <string>
#include <string_view>

#include "common/ini/IniTabMode.h"
#include "common/ini/IniTable.h"

namespace tovalo::ini {

// Removes every trailing CR and LF.
std::string_view TrimLineEnd(std::string_view text);

// The file grammar, as read. Text before the first "[" is dropped; each "[" starts a block
// whose name runs to the first "]" and whose body runs to the next "]"; body lines are cut
// at LF, trailing CRs removed, empty lines skipped, and split at the first "=" (nothing
// trimmed). Choices where a file breaks that grammar:
// - a "[" or "]" after the "=" of a key line belongs to the value;
// - a line without "=" is not a key line and is skipped;
// - a block with no "]" has no name and is skipped like text before the first "[";
// - a section without key lines is a section with no keys.
// In Install mode a line whose first character is ";" is a comment and skipped.
IniTable Parse(std::string_view text, IniTabMode mode);

// The file grammar, as written: "[name]" then "key=value" per key, CR LF between lines, no
// line break at the end; sections with an empty name are left out; no sections: empty text.
std::string SerializeTable(const IniTable& table);

// Whether a write of these texts can be saved and read back unchanged: names without "["
// or "]"; keys without "=", "[", "]" or LF (in Install mode not starting with ";"); values
// without LF and not ending in CR.
bool CanStoreSectionName(std::string_view name);
bool CanStoreKey(std::string_view key, IniTabMode mode);
bool CanStoreValue(std::string_view value);

}  // namespace tovalo::ini
