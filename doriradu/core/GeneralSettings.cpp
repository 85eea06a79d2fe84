/*
 * Turns the raw texts of "#General" into typed settings and adds a note for a text it cannot use.
 * The parsers trim blanks and return nothing on bad input; Take then stores the value, or leaves
 * the target alone and writes the note. ConvertSettings starts from a fresh struct, so its
 * defaults stand where parsing fails; ConvertNewerSettings works on a struct the caller already
 * has.
 */
#include "doriradu/core/GeneralSettings.h"

#include <charconv>
#include <string>

#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits, optional fraction: the numbers a truth value may be written as.
std::optional<bool> NumberIsNonZero(std::string_view text) {
  // At most one sign is removed, and it does not affect the result: "-0.0" is false, "+0.5" is
  // true, and "--1" fails at its second sign.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool anyDigit = false, nonZero = false, pointSeen = false;
  for (char c : text) {
    if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else if (IsDigit(c)) {
      anyDigit = true;
      nonZero = nonZero || c != '0';
    } else {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;
  return nonZero;
}

// The fallback is whatever target already holds. shown only feeds the note, so it must be the text
// of that same value, or the note would name a setting not in use.
template <typename T>
void Take(const std::optional<T>& parsed, T& target, std::string_view key, std::string_view shown,
          std::vector<std::string>& notes) {
  if (parsed) {
    target = *parsed;
    return;
  }
  notes.push_back("No valid \"" + std::string(key) + "\" in #General of config.tvl: using " +
                  std::string(shown));
}

}  // namespace

std::optional<bool> ParseTruthValue(std::string_view text) {
  text = TrimBlanks(text);
  if (SameName(text, "true")) return true;
  if (SameName(text, "false")) return false;
  return NumberIsNonZero(text);
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  text = TrimBlanks(text);
  // from_chars takes no leading plus, so one is removed here; a minus stays and makes the unsigned
  // parse fail.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "5124x", which from_chars alone would read as 5124.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kHighestPort) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

DoriraduSettings ConvertSettings(const GeneralTexts& texts, std::vector<std::string>& notes) {
  DoriraduSettings settings;
  Take(ParsePort(texts.serverPort), settings.clientPort, "ServerPort",
       std::to_string(kDefaultClientPort), notes);
  Take(ParsePort(texts.serverManagerPort), settings.managerPort, "ServerManagerPort",
       std::to_string(kDefaultManagerPort), notes);
  Take(ParseTruthValue(texts.beep), settings.beep, "Beep", "True", notes);
  Take(ParseTruthValue(texts.workstationLimiting), settings.workstationLimiting,
       "WorkstationLimiting", "False", notes);
  // Copied as it stands, blanks included, and without a note.
  settings.password = texts.password;
  return settings;
}

void ConvertNewerSettings(const NewerGeneralTexts& texts, DoriraduSettings& settings,
                           std::vector<std::string>& notes) {
  const auto takeNewer = [&notes](const std::string& text, auto parsed, auto& target,
                                  std::string_view key, std::string_view shown) {
    // A missing key is an empty text and adds no note; a text of blanks alone is not empty, so it
    // is noted.
    if (!text.empty()) Take(parsed, target, key, shown, notes);
  };
  takeNewer(texts.serverTlsPort, ParsePort(texts.serverTlsPort), settings.clientTlsPort,
            "ServerTlsPort", std::to_string(kDefaultClientTlsPort));
  takeNewer(texts.serverManagerTlsPort, ParsePort(texts.serverManagerTlsPort),
            settings.managerTlsPort, "ServerManagerTlsPort",
            std::to_string(kDefaultManagerTlsPort));
  takeNewer(texts.plainPorts, ParseTruthValue(texts.plainPorts), settings.plainPorts,
            "PlainPorts", "True");
  takeNewer(texts.requirePasswords, ParseTruthValue(texts.requirePasswords),
            settings.requirePasswords, "RequirePasswords", "False");
}

}  // namespace tovalo::doriradu
