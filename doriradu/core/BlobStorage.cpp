/*
 * Turns user texts into a form the settings file can hold and back again. StoreUserBlob writes the
 * escaped text and then its format mark through Configuration, and ReadUserBlob looks at that mark
 * to decide whether to unescape.
 */
#include "doriradu/core/BlobStorage.h"

#include "common/wire/Separators.h"
#include "doriradu/core/Configuration.h"

namespace tovalo::doriradu {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The framing bytes too: they never arrive in a blob, but an options dump of a file holding
// one would no longer be one record.
bool NeedsEscape(char c) {
  return c == '[' || c == ']' || c == '\r' || c == '\n' || c == '\0' || c == kBlobEscape ||
         c == wire::kFieldSeparator || c == wire::kRecordTerminator;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendEscaped(std::string& out, char c) {
  // The cast keeps a byte above 0x7F from becoming a negative index where char is signed. For "["
  // (0x5B) the digits are 5 and B, giving "%5B".
  const auto b = static_cast<unsigned char>(c);
  out.push_back(kBlobEscape);
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 0x0F]);
}

std::string FormatKey(std::string_view key) {
  return std::string(key) + std::string(kEscapedFormatSuffix);
}

}  // namespace

std::string EscapeBlob(std::string_view blob) {
  // "0" is the settings engine's null marker: stored as it is, it would delete the key.
  if (blob == "0") return "%30";
  std::string out;
  out.reserve(blob.size() + blob.size() / 8);
  for (char c : blob) {
    if (NeedsEscape(c)) {
      AppendEscaped(out, c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// "a%5Bb" gives "a[b": at the "%" both digits are read, one byte goes out, and i moves on by 2
// plus the loop's own step. An escape cut off at the end of the text fails the length test and is
// copied as it stands.
std::string UnescapeBlob(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == kBlobEscape && i + 2 < stored.size()) {
      const int high = HexValue(stored[i + 1]);
      const int low = HexValue(stored[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(stored[i]);
  }
  return out;
}

std::string ReadUserBlob(Configuration& config, std::string_view section, std::string_view key) {
  std::string stored = config.UserValue(section, key);
  // A missing mark reads as empty, which differs from "2", so the value is returned unconverted.
  if (config.UserValue(section, FormatKey(key)) != kEscapedFormat) return stored;
  return UnescapeBlob(stored);
}

bool StoreUserBlob(Configuration& config, std::string_view login, std::string_view key,
                   std::string_view blob) {
  if (!config.HasUserSection(login)) return false;
  config.SetUserValue(login, key, EscapeBlob(blob));
  config.SetUserValue(login, FormatKey(key), std::string(kEscapedFormat));
  return true;
}

}  // namespace tovalo::doriradu
