#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace tovalo::ini {

// The client's read-only settings file reader (its skin file interface.ini). Reads the plain
// file once, the way the platform's profile read does: "[section]" lines, "key=value" lines
// with spaces and tabs around key and value dropped and one pair of enclosing double quotes
// taken off the value, ";" lines ignored, names compared without regard to letter case, the
// first occurrence winning. Never writes.
class ClientIniReader {
 public:
  // The platform read's buffer of 255 characters holds at most 254 and the closing NUL.
  static constexpr std::size_t kMaxValueLength = 254;

  // Reads the file now; a file that cannot be read reads as empty (see error()).
  explicit ClientIniReader(std::string path);

  // The stored value of key in section, or def when either is absent; at most
  // kMaxValueLength characters either way.
  std::string Value(std::string_view section, std::string_view key, std::string_view def) const;

  const std::string& path() const { return path_; }
  std::error_code error() const { return error_; }

 private:
  void Load(std::string_view text);

  std::string path_;
  std::error_code error_;
  std::unordered_map<std::string, std::string> values_;  // folded "section\nkey" -> value
};

}  // namespace tovalo::ini
