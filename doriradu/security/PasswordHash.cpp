/*
 * Makes and checks stored manager passwords. HashPassword derives a digest from a fresh salt and
 * writes both as text; ParseHash is the strict reader of that text, and both IsPasswordHash and
 * VerifyPassword rely on it, so they agree on what counts as a hash. VerifyPassword derives the
 * candidate's digest with the stored salt and count, or compares clear text when parsing fails.
 * Changing the written form therefore means changing ParseHash as well, or saved hashes would be
 * taken for clear text.
 */
#include "doriradu/security/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <optional>
#include <stdexcept>

namespace tovalo::doriradu {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;  // the SHA-256 output size
using Salt = std::array<unsigned char, kSaltBytes>;
using Digest = std::array<unsigned char, kHashBytes>;

struct ParsedHash {
  int iterations = 0;
  Salt salt{};
  Digest hash{};
};

// Standard base64 with the "=" padding removed; EVP_EncodeBlock never breaks lines.
std::string EncodeBase64(const unsigned char* bytes, std::size_t size) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // appends: 16 bytes need 24 + 1. The resize below cuts the NUL, and without padding 22
  // characters remain.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
  text.resize(static_cast<std::size_t>(std::max(written, 0)));
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Exactly out.size() bytes, and only from their one canonical text: the unused low bits of
// the last character must be zero, so every hash has a single spelling.
template <std::size_t N>
bool DecodeBase64(std::string_view text, std::array<unsigned char, N>& out) {
  // Length without padding: 22 characters for the 16-byte salt, 43 for the 32-byte hash.
  constexpr std::size_t kTextLength = (4 * N + 2) / 3;
  if (text.size() != kTextLength || !std::all_of(text.begin(), text.end(), IsBase64Char))
    return false;
  // EVP_DecodeBlock wants whole groups of four, so 22 characters are filled up to 24 and 43 to 44.
  std::array<unsigned char, (kTextLength + 3) / 4 * 4> padded;
  padded.fill('=');
  std::copy(text.begin(), text.end(), padded.begin());
  // Padding decodes to zero bytes that are counted too: 24 characters give 18 bytes, of which the
  // first 16 are kept.
  std::array<unsigned char, padded.size() / 4 * 3> decoded{};
  if (EVP_DecodeBlock(decoded.data(), padded.data(), static_cast<int>(padded.size())) < 0)
    return false;
  std::copy_n(decoded.begin(), N, out.begin());
  return EncodeBase64(out.data(), N) == text;
}

// Plain decimal digits without a leading zero, within the allowed range.
std::optional<int> ParseIterations(std::string_view text) {
  // Eight digits are enough for the maximum of 10,000,000 and always fit an int, so from_chars
  // cannot overflow.
  if (text.empty() || text.size() > 8 || text.front() == '0') return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < kMinHashIterations || value > kMaxHashIterations) return std::nullopt;
  return value;
}

std::optional<ParsedHash> ParseHash(std::string_view stored) {
  if (!stored.starts_with(kPasswordHashMarker)) return std::nullopt;
  const std::string_view rest = stored.substr(kPasswordHashMarker.size());
  const std::size_t saltStart = rest.find('$');
  if (saltStart == std::string_view::npos) return std::nullopt;
  // The hash is everything after this second '$'; a third one would end up in the hash text and be
  // refused as no base64 character.
  const std::size_t hashStart = rest.find('$', saltStart + 1);
  if (hashStart == std::string_view::npos) return std::nullopt;

  ParsedHash parsed;
  const auto iterations = ParseIterations(rest.substr(0, saltStart));
  if (!iterations) return std::nullopt;
  parsed.iterations = *iterations;
  const std::string_view salt = rest.substr(saltStart + 1, hashStart - saltStart - 1);
  if (!DecodeBase64(salt, parsed.salt) || !DecodeBase64(rest.substr(hashStart + 1), parsed.hash))
    return std::nullopt;
  return parsed;
}

bool Derive(std::string_view password, const Salt& salt, int iterations, Digest& out) {
  // OpenSSL takes the length as an int, so a longer password is refused, not cut.
  if (password.size() > static_cast<std::size_t>(INT_MAX)) return false;
  // An empty view may hold a null pointer.
  const char* bytes = password.empty() ? "" : password.data();
  return PKCS5_PBKDF2_HMAC(bytes, static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(),
                           static_cast<int>(out.size()), out.data()) == 1;
}

bool HashMatches(std::string_view candidate, const ParsedHash& stored) {
  Digest derived{};
  // A failed derivation counts as no match, and the digest is wiped either way.
  const bool same = Derive(candidate, stored.salt, stored.iterations, derived) &&
                    CRYPTO_memcmp(derived.data(), stored.hash.data(), derived.size()) == 0;
  OPENSSL_cleanse(derived.data(), derived.size());
  return same;
}

bool Sha256(std::string_view text, Digest& out) {
  unsigned int size = 0;
  return EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr) == 1 &&
         size == out.size();
}

// Both sides are digested first so that the comparison takes the same time whatever the
// lengths, and a wrong guess learns nothing about the stored password's length.
bool ClearTextMatches(std::string_view candidate, std::string_view stored) {
  Digest a{}, b{};
  const bool same =
      Sha256(candidate, a) && Sha256(stored, b) && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
  OPENSSL_cleanse(a.data(), a.size());
  OPENSSL_cleanse(b.data(), b.size());
  return same;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  if (iterations < kMinHashIterations || iterations > kMaxHashIterations)
    throw std::invalid_argument("password hash iteration count out of range");
  Salt salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("no random bytes for a password salt");
  Digest hash{};
  if (!Derive(password, salt, iterations, hash))
    throw std::runtime_error("password hashing failed");
  std::string text(kPasswordHashMarker);
  // At the default count this makes 88 characters: 15 for the marker, 6 digits, 22 of salt, 43 of
  // hash and two separators.
  text += std::to_string(iterations) + '$' + EncodeBase64(salt.data(), salt.size()) + '$' +
          EncodeBase64(hash.data(), hash.size());
  return text;
}

bool IsPasswordHash(std::string_view stored) { return ParseHash(stored).has_value(); }

bool VerifyPassword(std::string_view candidate, std::string_view stored) noexcept {
  // Must come first: an empty stored value would otherwise be compared as clear text and match an
  // empty candidate.
  if (stored.empty()) return false;
  if (const auto parsed = ParseHash(stored)) return HashMatches(candidate, *parsed);
  return ClearTextMatches(candidate, stored);
}

}  // namespace tovalo::doriradu
