/*
 * Builds the settings text sent to the Manager: the config file is read whole, turned into plain
 * text, filtered line by line and made fit for one record field. The filter tracks whether the
 * current line lies in the general section, because that decides which of the two password keys it
 * looks for. Other lines pass the filter byte for byte, line endings included. A file that cannot
 * be opened reads as empty text.
 */
#include "doriradu/core/OptionsDump.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "common/ini/IniTab.h"
#include "common/text/FieldText.h"
#include "common/wire/CommandWords.h"
#include "doriradu/core/ManagerConnection.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The section a "[name]" line opens; nothing for other lines.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // In "[#General]" the bracket closes at 9, so 8 characters from position 1 give "#General"; text
  // after the bracket is ignored.
  return line.substr(1, close - 1);
}

bool IsPasswordLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         SameName(TrimBlanks(line.substr(0, equals)), "Password");
}

// "PasswordHash=" with a value: an empty one stays as it is (no password).
bool IsUserPasswordLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos ||
      !SameName(TrimBlanks(line.substr(0, equals)), "PasswordHash"))
    return false;
  // The value ends at the line break: in "PasswordHash=ab" the sign is at 12 and the break at 15,
  // giving 2 characters. Without a break the length is huge and substr cuts it to what is left.
  return !TrimBlanks(line.substr(equals + 1, line.find_first_of("\r\n") - equals - 1)).empty();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string WithoutManagerPassword(std::string_view configText) {
  std::string out;
  out.reserve(configText.size());
  bool inGeneral = false;
  while (!configText.empty()) {
    const std::size_t end = configText.find('\n');
    const std::size_t length = end == std::string_view::npos ? configText.size() : end + 1;
    const std::string_view line = configText.substr(0, length);
    configText.remove_prefix(length);
    // A section line switches the flag before the key tests, and the flag holds until the next
    // section line; lines ahead of the first section count as outside.
    if (const auto section = SectionOf(line)) inGeneral = SameName(*section, kGeneralSection);
    if (!inGeneral && IsUserPasswordLine(line)) {
      // A user's hash is never shown, only that there is one.
      out.append(line.substr(0, line.find('=') + 1)).append("set");
      const std::size_t lineEnd = line.find_first_of("\r\n");
      if (lineEnd != std::string_view::npos) out.append(line.substr(lineEnd));
      continue;
    }
    if (inGeneral && IsPasswordLine(line)) {
      out.append(line.substr(0, line.find('=') + 1));
      const std::size_t lineEnd = line.find_first_of("\r\n");
      if (lineEnd != std::string_view::npos) out.append(line.substr(lineEnd));
      continue;
    }
    out.append(line);
  }
  return out;
}

void SendOptionsDump(CoreState& state) {
  std::string text = ReadWholeFile(state.config.configPath());
  ini::ScrambleConfigText(text, state.config.configPath());
  // Saved blobs may hold bytes that would end the record early.
  SendToManager(state, wire::kOptionsDump,
                text::MakeSafe(text::FieldKind::RecordField, WithoutManagerPassword(text)), "", "");
}

}  // namespace tovalo::doriradu
