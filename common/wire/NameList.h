#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::wire {

// Every name followed by the mark: a non-empty list ends with the mark, an empty list is "".
std::string BuildNameList(const std::vector<std::string>& names, char mark);

// The reading of the client records' lists: every piece before the last mark, empty pieces
// included; text after the last mark is ignored.
std::vector<std::string> ReadNameList(std::string_view text, char mark);

// The reading of the manager records' lists: split at the mark and stop at the first empty
// item. Unlike ReadNameList, a non-empty piece after the last mark is kept.
std::vector<std::string> ReadListUntilEmpty(std::string_view text, char mark);

// Every piece between marks, as many as there are marks plus one ("" gives one empty piece).
// For the fields read by position.
std::vector<std::string> SplitAt(std::string_view text, char mark);

}  // namespace tovalo::wire
