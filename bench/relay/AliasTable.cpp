/*
 * Hashes and compares aliases with A to Z folded to lower case, so "Bob" and "BOB" hash alike and
 * share one map entry.
 */
#include "bench/relay/AliasTable.h"

#include <cstdint>

namespace tovalo::bench {
namespace {

// Other bytes pass unchanged. Hash and equality must both fold through here, or equal aliases
// could hash apart.
unsigned char LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

std::size_t CaselessHash::operator()(std::string_view text) const noexcept {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  for (char c : text) {
    hash ^= LowerAscii(static_cast<unsigned char>(c));
    hash *= 1099511628211ULL;
  }
  return static_cast<std::size_t>(hash);
}

bool CaselessEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(static_cast<unsigned char>(a[i])) !=
        LowerAscii(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace tovalo::bench
