#pragma once
// Spelling expected wire bytes in tests without writing the separator bytes as glyphs.
#include <string>
#include <vector>

#include "common/wire/Record.h"

namespace tovalo::wire::test {

// The pieces joined by mark, no mark at the end.
std::string Join(const std::vector<std::string>& pieces, char mark);
// Every item followed by mark.
std::string Marked(const std::vector<std::string>& items, char mark);
// The record bytes of exactly these fields: joined by the field separator, then the terminator.
std::string Rec(const std::vector<std::string>& fields);
// The one record the bytes hold, as a reader on the other side cuts it.
Record Receive(const std::string& bytes);

}  // namespace tovalo::wire::test
