/*
 * Turns settings-file text into an IniTable and back. When reading, Run finds the first "[",
 * ParseBlock reads the section name and appends the section, and ParseBody fills it with key lines
 * and returns where the next "[" is, which keeps the loop in Run going. The parser holds only a
 * view of the caller's text, so that text must outlive the call; names, keys and values are copied
 * into the table. The CanStore checks mirror the parser's stop characters and have to change
 * together with it.
 */
#include "common/ini/IniTabGrammar.h"

namespace tovalo::ini {
namespace {

constexpr char kOpen = '[';
constexpr char kClose = ']';
constexpr char kEquals = '=';
constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kComment = ';';
constexpr std::string_view kLineBreak = "\r\n";
constexpr auto npos = std::string_view::npos;

class Parser {
 public:
  Parser(std::string_view text, IniTabMode mode) : text_(text), mode_(mode) {}

  IniTable Run() {
    std::size_t open = text_.find(kOpen);
    while (open != npos) open = ParseBlock(open + 1);
    return std::move(table_);
  }

 private:
  // pos is just after a "[". Returns where the next block's "[" is, or npos.
  std::size_t ParseBlock(std::size_t pos) {
    // The next "[" limits the search for "]": in "[a", LF, "[b]" the first block has no "]" of its
    // own, so it is skipped and only section b is made.
    const std::size_t next = text_.find(kOpen, pos);
    const std::size_t blockEnd = next == npos ? text_.size() : next;
    const std::size_t close = text_.substr(0, blockEnd).find(kClose, pos);
    if (close == npos) return next;  // no "]": nothing names a section here
    IniTabSection& section = table_.Append(std::string(text_.substr(pos, close - pos)));
    // The reference stays good here because ParseBody adds keys to this section but no section to
    // the table.
    return ParseBody(section, close + 1);
  }

  // Reads key lines from pos on. Returns where the next block's "[" is, or npos.
  std::size_t ParseBody(IniTabSection& section, std::size_t pos) {
    while (pos < text_.size()) {
      std::size_t lineEnd = text_.find(kLf, pos);
      // A last line without LF runs to the end of the text; pos then becomes size + 1, which ends
      // the loop.
      if (lineEnd == npos) lineEnd = text_.size();
      const std::string_view line = text_.substr(pos, lineEnd - pos);
      // A comment leaves "=" out of the stop characters, so it adds no key, but a bracket in it
      // still ends the body.
      const bool comment = mode_ == IniTabMode::Install && line.starts_with(kComment);
      // Past the "=" of a key line, "[" and "]" are part of the value.
      const std::size_t stop = line.find_first_of(comment ? "[]" : "[]=");
      // A "[" before any "=" opens a block even in mid-line: "ab[c]" ends this body and starts
      // section c.
      if (stop != npos && line[stop] == kOpen) return pos + stop;
      // A "]" before any "=" ends the body, and the text from there to the next "[" is dropped.
      if (stop != npos && line[stop] == kClose) return text_.find(kOpen, pos + stop);
      if (stop != npos) AddKeyLine(section, line, stop);
      pos = lineEnd + 1;
    }
    return npos;
  }

  // Splits at the first "=" only: "a=b=c" gives key "a" and value "b=c".
  static void AddKeyLine(IniTabSection& section, std::string_view line, std::size_t equals) {
    section.Append(std::string(line.substr(0, equals)),
                   std::string(TrimLineEnd(line.substr(equals + 1))));
  }

  std::string_view text_;
  IniTabMode mode_;
  IniTable table_;
};

// Counts four extra characters per section ("[", "]", CR, LF) and three per key ("=", CR, LF):
// section "a" with b=c takes 5 + 5 = 10. Sections with empty names are counted though not written,
// so this is an upper bound for reserve.
std::size_t SerializedSize(const IniTable& table) {
  std::size_t size = 0;
  for (const IniTabSection& s : table.sections()) {
    size += s.name().size() + 4;
    for (std::size_t i = 0; i < s.size(); ++i)
      size += s.keys()[i].size() + s.values()[i].size() + 3;
  }
  return size;
}

}  // namespace

std::string_view TrimLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == kCr || text.back() == kLf)) text.remove_suffix(1);
  return text;
}

IniTable Parse(std::string_view text, IniTabMode mode) { return Parser(text, mode).Run(); }

std::string SerializeTable(const IniTable& table) {
  std::string out;
  out.reserve(SerializedSize(table));
  for (const IniTabSection& s : table.sections()) {
    if (s.name().empty()) continue;
    out.append(1, kOpen).append(s.name()).append(1, kClose).append(kLineBreak);
    for (std::size_t i = 0; i < s.size(); ++i) {
      out.append(s.keys()[i]).append(1, kEquals).append(s.values()[i]).append(kLineBreak);
    }
  }
  out.resize(TrimLineEnd(out).size());
  return out;
}

// A line feed is allowed, since ParseBlock looks for "]" across lines.
bool CanStoreSectionName(std::string_view name) { return name.find_first_of("[]") == npos; }

bool CanStoreKey(std::string_view key, IniTabMode mode) {
  if (mode == IniTabMode::Install && key.starts_with(kComment)) return false;
  return key.find_first_of("[]=\n") == npos;
}

// Brackets and "=" may stay, as they come after the line's first "=". A CR inside the value
// survives reading, while one at the end would be trimmed with the line break.
bool CanStoreValue(std::string_view value) {
  return value.find(kLf) == npos && !value.ends_with(kCr);
}

}  // namespace tovalo::ini
