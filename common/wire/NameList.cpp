/*
 * Packs texts into one string with a one-byte mark and cuts such strings apart again. The names
 * are not checked for the mark, so one that contains it reads back as two.
 */
#include "common/wire/NameList.h"

namespace tovalo::wire {

std::string BuildNameList(const std::vector<std::string>& names, char mark) {
  // Starting from names.size() counts one mark per name: {"ab", "c"} needs 2 + 3 = 5 bytes.
  std::size_t size = names.size();
  for (const std::string& name : names) size += name.size();
  std::string out;
  out.reserve(size);
  for (const std::string& name : names) out.append(name).push_back(mark);
  return out;
}

std::vector<std::string> ReadNameList(std::string_view text, char mark) {
  std::vector<std::string> names;
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark)) {
    names.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  return names;
}

std::vector<std::string> ReadListUntilEmpty(std::string_view text, char mark) {
  std::vector<std::string> items;
  for (std::string& item : SplitAt(text, mark)) {
    // "a;;b" cut at ';' gives only "a".
    if (item.empty()) break;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> SplitAt(std::string_view text, char mark) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t at = text.find(mark);
    // Without a mark left, at is npos and substr takes the whole rest.
    pieces.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

}  // namespace tovalo::wire
