/*
 * Keeps login tokens by their hash, each tied to a login and a workstation, and drops those unused
 * for too long. Two maps hold the same tokens: byHash_ has the data, byUser_ lists the hashes of
 * each folded login, and every change must touch both. The changed flag tells that memory differs
 * from the file; loading and a successful save clear it. On disk a token is one line of text, with
 * the names in hex.
 */
#include "doriradu/core/TokenStore.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "common/ini/IniTabFiles.h"
#include "common/wire/NameList.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {
namespace {

// Hex keeps spaces and line breaks in a name from being taken for the separators of the token
// file: "a b" becomes "612062".
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// Upper-case digits are refused, matching what ToHex writes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // The first digit is the high half: "4a" gives 4 * 16 + 10 = 74, the letter J.
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

bool IsTokenHash(std::string_view hash) {
  return hash.size() == 64 &&
         std::all_of(hash.begin(), hash.end(), [](char c) { return HexDigit(c) >= 0; });
}

bool Expired(const TokenStore::Token& token, std::int64_t now) {
  // The limit itself counts as expired. A clock set back gives a negative age, which does not.
  return now - token.lastUse >= TokenStore::kValidSeconds;
}

}  // namespace

std::int64_t SecondsOf(const wire::LocalDateTime& t) {
  using namespace std::chrono;
  // The leading :: is needed because the variable being declared is already called day here. The
  // date is counted without any time zone, so the result is only comparable with other values made
  // from local time: 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
  const sys_days day =
      year{t.year} / month{unsigned(t.month)} / ::std::chrono::day{unsigned(t.day)};
  return day.time_since_epoch() / seconds(1) + t.hour * 3600LL + t.minute * 60LL + t.second;
}

wire::LocalDateTime LocalOf(std::int64_t value) {
  using namespace std::chrono;
  const sys_seconds at{seconds(value)};
  // floor rounds down for times before 1970 too, so the time of day is never negative: -1 becomes
  // 1969-12-31 23:59:59.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  return {int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
          int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

void TokenStore::Add(std::string hash, std::string_view login, std::string_view workstation,
                     std::int64_t now) {
  // Must come before the list is looked up: Remove can erase a user's list when it becomes empty,
  // which would leave the reference below dangling.
  Remove(hash);
  std::vector<std::string>& mine = byUser_[FoldCase(login)];
  // Makes room by dropping the token with the oldest last use, from both maps.
  while (mine.size() >= kMaxPerUser) {
    const auto oldest = std::min_element(mine.begin(), mine.end(), [this](auto& a, auto& b) {
      return byHash_.at(a).lastUse < byHash_.at(b).lastUse;
    });
    byHash_.erase(*oldest);
    mine.erase(oldest);
  }
  mine.push_back(hash);
  byHash_[std::move(hash)] = {FoldCase(login), std::string(workstation), now};
  changed = true;
}

bool TokenStore::Use(const std::string& hash, std::string_view login, std::string_view workstation,
                     std::int64_t now) {
  const auto found = byHash_.find(hash);
  if (found == byHash_.end()) return false;
  Token& token = found->second;
  if (Expired(token, now)) {
    Remove(hash);
    return false;
  }
  // A token presented for another login or workstation fails but stays stored, and its last use is
  // not renewed.
  if (token.login != FoldCase(login) || !SameName(token.workstation, workstation)) return false;
  // Each successful use starts the validity period again.
  token.lastUse = now;
  changed = true;
  return true;
}

bool TokenStore::ForgetUser(std::string_view login) {
  const auto found = byUser_.find(FoldCase(login));
  if (found == byUser_.end()) return false;
  // Erases directly instead of through Remove, which would shorten the list this loop is walking.
  for (const std::string& hash : found->second) byHash_.erase(hash);
  byUser_.erase(found);
  changed = true;
  return true;
}

bool TokenStore::ForgetUsersUnless(const std::function<bool(std::string_view login)>& known) {
  bool forgot = false;
  for (auto user = byUser_.begin(); user != byUser_.end();) {
    // The callback gets the folded login, since that is the key, so it has to compare without
    // regard to case.
    if (known(user->first)) {
      ++user;
      continue;
    }
    for (const std::string& hash : user->second) byHash_.erase(hash);
    user = byUser_.erase(user);
    forgot = true;
  }
  if (forgot) changed = true;
  return forgot;
}

std::size_t TokenStore::CountFor(std::string_view login) const {
  const auto found = byUser_.find(FoldCase(login));
  return found == byUser_.end() ? 0 : found->second.size();
}

void TokenStore::Remove(const std::string& hash) {
  const auto found = byHash_.find(hash);
  if (found == byHash_.end()) return;
  std::vector<std::string>& mine = byUser_[found->second.login];
  std::erase(mine, hash);
  // No user keeps an empty list. The token's login is still read here, so its own entry is erased
  // last.
  if (mine.empty()) byUser_.erase(found->second.login);
  byHash_.erase(found);
  changed = true;
}

std::string TokenStore::Serialize(std::int64_t now) const {
  std::string out;
  for (const auto& [hash, token] : byHash_) {
    // Expired tokens are left out of the text but stay in memory until Use or another removal
    // meets them.
    if (Expired(token, now)) continue;
    out += hash + ' ' + ToHex(token.login) + ' ' + ToHex(token.workstation) + ' ' +
           std::to_string(token.lastUse) + '\n';
  }
  return out;
}

void TokenStore::Parse(std::string_view text, std::int64_t now) {
  for (const std::string& line : wire::SplitAt(text, '\n')) {
    const std::vector<std::string> parts = wire::SplitAt(line, ' ');
    // A damaged line is skipped on its own, and the rest of the file still loads.
    if (parts.size() != 4 || !IsTokenHash(parts[0])) continue;
    Token token;
    if (!FromHex(parts[1], token.login) || !FromHex(parts[2], token.workstation)) continue;
    const auto [end, error] =
        std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), token.lastUse);
    if (error != std::errc() || end != parts[3].data() + parts[3].size() || Expired(token, now))
      continue;
    // The stored last use is passed as the time, so loading does not extend a token's life.
    Add(parts[0], token.login, token.workstation, token.lastUse);
  }
  // Add has set the flag, but what was just read needs no saving.
  changed = false;
}

std::string TokensPath(const std::string& dataDir) {
  return dataDir.empty() ? std::string("Tokens.dat") : dataDir + "/Tokens.dat";
}

void LoadTokens(TokenStore& store, const std::string& path, std::int64_t now) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  store.Parse(text.str(), now);
}

std::error_code SaveTokens(TokenStore& store, const std::string& path, std::int64_t now) {
  const std::error_code error = ini::ReplaceIniFile(path, store.Serialize(now));
  // After a failed write the flag stays set, so the change still counts as unsaved.
  if (!error) store.changed = false;
  return error;
}

}  // namespace tovalo::doriradu
