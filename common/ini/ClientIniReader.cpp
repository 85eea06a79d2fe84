/*
 * Loads a settings file once into a flat map and answers look-ups from memory. The constructor
 * reads the bytes and Load splits them into lines, storing each value under its folded section and
 * key. Value folds the asked names the same way, so both sides must keep using LookupKey.
 */
#include "common/ini/ClientIniReader.h"

#include <fstream>
#include <iterator>

#include "common/ini/IniNames.h"

namespace tovalo::ini {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trim(std::string_view text, std::string_view chars) {
  const std::size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

// Needs two characters, so a lone quote stays as it is. Blanks inside the quotes survive, because
// trimming happens before.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Section and key joined with LF, which neither can hold, then folded.
std::string LookupKey(std::string_view section, std::string_view key) {
  std::string joined(section);
  joined.push_back('\n');
  joined.append(key);
  return FoldName(joined);
}

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, ClientIniReader::kMaxValueLength));
}

}  // namespace

ClientIniReader::ClientIniReader(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error_ = std::make_error_code(std::errc::no_such_file_or_directory);
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The bytes read before the failure are still loaded.
  if (in.bad()) error_ = std::make_error_code(std::errc::io_error);
  Load(text);
}

void ClientIniReader::Load(std::string_view text) {
  std::string section;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(kLineEnd, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos), kBlanks);
    // CR and LF each end a line, so CR LF yields an extra empty line, which is skipped below.
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // Text after the bracket is dropped, and a missing bracket takes the rest of the line: "[ui]
      // x" and "[ui" both give "ui".
      section = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1), kBlanks);
      continue;
    }
    // The first equals sign splits, so "a=b=c" stores "b=c" under "a". Keys ahead of any section
    // line go under the empty section name.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals), kBlanks);
    const std::string_view value = Unquote(Trim(line.substr(equals + 1), kBlanks));
    // try_emplace leaves an existing entry alone, which makes the first occurrence win, also
    // across repeated sections.
    values_.try_emplace(LookupKey(section, key), value);
  }
}

std::string ClientIniReader::Value(std::string_view section, std::string_view key,
                                   std::string_view def) const {
  const auto it = values_.find(LookupKey(section, key));
  return Cut(it == values_.end() ? def : std::string_view(it->second));
}

}  // namespace tovalo::ini
