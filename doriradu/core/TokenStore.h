#pragma once
// Remembered workstations: the tokens a user got for a right password, kept only as their
// SHA-256 in Tokens.dat, each bound to the user and the workstation it was given to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "common/wire/DateTime.h"

namespace tovalo::doriradu {

// Seconds since 1970 of a local time, counted as if it were UTC: only differences matter.
std::int64_t SecondsOf(const wire::LocalDateTime& t);
wire::LocalDateTime LocalOf(std::int64_t seconds);

class TokenStore {
 public:
  static constexpr std::size_t kMaxPerUser = 8;
  static constexpr std::int64_t kValidSeconds = 30LL * 24 * 60 * 60;

  // The user (letter case ignored) and the workstation (as sent) a token is for.
  struct Token {
    std::string login, workstation;
    std::int64_t lastUse = 0;
  };

  // Takes a new token's hash; the user's least recently used one goes when it already has
  // kMaxPerUser.
  void Add(std::string hash, std::string_view login, std::string_view workstation,
           std::int64_t now);
  // True when the hash is a live token of this user at this workstation: its 30 days start
  // again. An expired token is forgotten.
  bool Use(const std::string& hash, std::string_view login, std::string_view workstation,
           std::int64_t now);
  // Forgets every token of the user; true when there was one.
  bool ForgetUser(std::string_view login);
  // Forgets the tokens of every user known() says no to; true when there was one.
  bool ForgetUsersUnless(const std::function<bool(std::string_view login)>& known);
  std::size_t CountFor(std::string_view login) const;
  std::size_t size() const { return byHash_.size(); }

  // One line per token: hash, login and workstation in hex, last use; expired ones left out.
  std::string Serialize(std::int64_t now) const;
  // Lines that do not read are skipped; a user's tokens beyond the bound are dropped.
  void Parse(std::string_view text, std::int64_t now);

  bool changed = false;  // differs from the file

 private:
  void Remove(const std::string& hash);

  std::unordered_map<std::string, Token> byHash_;
  std::unordered_map<std::string, std::vector<std::string>> byUser_;  // folded login -> hashes
};

// Tokens.dat in the data folder: read at start (missing: none), replaced durably (temporary
// file, flushed, renamed) before a new token is handed out.
std::string TokensPath(const std::string& dataDir);
void LoadTokens(TokenStore& store, const std::string& path, std::int64_t now);
std::error_code SaveTokens(TokenStore& store, const std::string& path, std::int64_t now);

}  // namespace tovalo::doriradu
