#pragma once
#include <string>
#include <string_view>

namespace tovalo::text {

// The kinds of text that travel inside the system's records and files. Each kind has a set
// of bytes it cannot carry, kept in one table.
enum class FieldKind {
  RecordField,  // any field of a record: not the field separator nor the record terminator
  BlobPiece,    // a piece of a saved settings or messages blob: also not the blob's own marks
  Name,         // a login, alias, workstation or phone name: also not the list marks,
                // "[", "]", CR, LF and NUL, which a config.tvl section name cannot hold,
                // nor ","
};

// True when byte b cannot be carried by a text of this kind.
bool IsForbidden(FieldKind kind, char b);

// Texts (messages, blobs): every forbidden byte replaced by a look-alike that every kind
// allows (0xDE by 0xFE, 0x9C by "oe", 0xDF by "ss", "[" by "(", CR and LF by a blank, ...;
// the table in FieldText.cpp). A two-byte look-alike makes the text longer.
std::string MakeSafe(FieldKind kind, std::string_view text);

// Names: why a name is refused, or the empty text when it is fine. Refuses any forbidden
// byte (a Name also refuses ",", which cuts the workstation list) and the exact text "0"
// (the settings engine's null marker). The empty name passes: whether a name may be empty
// is the caller's rule.
std::string NameProblem(std::string_view name);
inline bool IsValidName(std::string_view name) { return NameProblem(name).empty(); }

}  // namespace tovalo::text
