#pragma once
#include <string>
#include <string_view>

namespace tovalo::text {

// Bytes a peer chose, made fit for one log line: every control byte (below 0x20, and
// 0x7F) and every byte Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D, which
// become C1 control characters once converted) is written as "\x" and two capital hex
// digits, so no peer can end the line or start a forged one. Other bytes, the separators
// included, stay as they are. A backslash is not doubled: the marks are for reading, not
// for undoing.
std::string LogSafe(std::string_view bytes);
// The same, appended to out.
void AppendLogSafe(std::string& out, std::string_view bytes);

}  // namespace tovalo::text
