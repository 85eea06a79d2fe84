#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// The manager password as kept in "#General"/"Password": either a marked hash
//   "$pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (PBKDF2-HMAC-SHA256, 16-byte salt, 32-byte hash, both in standard base64 without "="
// padding, so the value never holds "[", "]", ";", "=", CR or LF), or any other text, which
// is a clear-text password as an installation delivers it; the caller saves its hash instead
// at the next save.
inline constexpr std::string_view kPasswordHashMarker = "$pbkdf2-sha256$";
inline constexpr int kDefaultHashIterations = 600'000;
inline constexpr int kMinHashIterations = 1'000;
inline constexpr int kMaxHashIterations = 10'000'000;  // a few seconds: never a hang

// A new marked hash with a fresh random salt. Costs about a fifth of a second at the default
// count, so the event thread calls it only for rare operations (a password change, turning a
// clear-text value into a hash). Throws std::invalid_argument for an iteration count outside
// kMinHashIterations..kMaxHashIterations, std::runtime_error when the random source or the
// KDF fails.
std::string HashPassword(std::string_view password, int iterations = kDefaultHashIterations);

// True only for a value in exactly the marked form: iterations as plain decimal digits in
// kMinHashIterations..kMaxHashIterations, salt and hash of the right lengths in canonical
// base64. A value that merely starts like one but breaks any of that is clear text, and a
// login must type it literally.
bool IsPasswordHash(std::string_view stored);

// Whether candidate is the password that stored holds, compared in constant time. An empty
// stored value means no password is set: nothing matches it. Never throws.
bool VerifyPassword(std::string_view candidate, std::string_view stored) noexcept;

}  // namespace tovalo::doriradu
