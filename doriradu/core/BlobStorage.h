#pragma once
// The users' "Settings" and "Messages" values: texts users typed, kept in config.tvl.
#include <string>
#include <string_view>

namespace tovalo::doriradu {

class Configuration;

inline constexpr std::string_view kSettingsKey = "Settings";
inline constexpr std::string_view kMessagesKey = "Messages";

// A value of config.tvl cannot hold "[", "]", CR, LF or NUL, and the value "0" would delete
// its key. A blob is therefore stored escaped: "%" and two hex digits for each of those
// bytes, for "%" itself and for the two framing bytes. A sibling key (key + "Format" = "2")
// marks an escaped value, so a value written before the escape existed reads as it was.
inline constexpr char kBlobEscape = '%';
inline constexpr std::string_view kEscapedFormatSuffix = "Format";
inline constexpr std::string_view kEscapedFormat = "2";

// Neither the framing bytes of a record come out, so the stored text also travels whole in
// an options dump.
std::string EscapeBlob(std::string_view blob);
// The inverse of EscapeBlob. A "%" not followed by two hex digits is kept as it stands.
std::string UnescapeBlob(std::string_view stored);

// The blob as the user saved it; empty when the section or the key is missing.
std::string ReadUserBlob(Configuration& config, std::string_view section, std::string_view key);
// Stores the blob escaped, with its mark, in the user's existing section. False (nothing
// stored) when config.tvl has no section for that login: a removed user is not re-created.
bool StoreUserBlob(Configuration& config, std::string_view login, std::string_view key,
                   std::string_view blob);

}  // namespace tovalo::doriradu
