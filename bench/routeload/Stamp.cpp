/*
 * Turns a Stamp into the text of a message and back. WriteStamp and ReadStamp keep to the same
 * field order, with one blank before each field, which Put writes and Take expects.
 */
#include "bench/routeload/Stamp.h"

#include <charconv>

namespace tovalo::bench {
namespace {

constexpr std::string_view kPrefix = "rl";

template <typename T>
char* Put(char* at, char* end, T value) {
  *at++ = ' ';
  return std::to_chars(at, end, value).ptr;
}

// Reads the next blank-led number off text.
template <typename T>
bool Take(std::string_view& text, T& value) {
  if (text.empty() || text.front() != ' ') return false;
  const char* begin = text.data() + 1;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc()) return false;
  // Only the blank and the digits read are cut off: " 42 7" becomes " 7", ready for the next call.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string_view WriteStamp(const Stamp& stamp, char* out) {
  // The widest values need 69 bytes, blanks and prefix included, so kStampTextMax leaves room to
  // spare.
  char* const end = out + kStampTextMax;
  kPrefix.copy(out, kPrefix.size());
  char* at = out + kPrefix.size();
  at = Put(at, end, stamp.run);
  at = Put(at, end, stamp.sender);
  if (stamp.recipient == Stamp::kEveryClient) {
    *at++ = ' ';
    *at++ = '*';
  } else {
    at = Put(at, end, stamp.recipient);
  }
  at = Put(at, end, stamp.seq);
  at = Put(at, end, stamp.sentNs);
  return {out, static_cast<std::size_t>(at - out)};
}

std::optional<Stamp> ReadStamp(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  Stamp stamp;
  if (!Take(text, stamp.run) || !Take(text, stamp.sender)) return std::nullopt;
  // The star is tried first. A number below 0 is refused, so a written -1 cannot pass for
  // kEveryClient.
  if (text.starts_with(" *")) {
    stamp.recipient = Stamp::kEveryClient;
    text.remove_prefix(2);
  } else if (!Take(text, stamp.recipient) || stamp.recipient < 0) {
    return std::nullopt;
  }
  // Text left over after the last number makes the whole stamp invalid.
  if (!Take(text, stamp.seq) || !Take(text, stamp.sentNs) || !text.empty()) return std::nullopt;
  if (stamp.sender < 0) return std::nullopt;
  return stamp;
}

}  // namespace tovalo::bench
