/*
 * XORs a settings file's text in place with a key chosen by the end of its path. XOR with the same
 * key undoes itself, so one call serves for both scrambling and restoring.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/ini/IniTab.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::ini {
namespace {

// Both tails are ten characters long, so one cut serves both comparisons. Letter case counts, and
// whatever stands before the tail does not.
constexpr std::size_t kTailLength = 10;
constexpr std::string_view kConfigTail = "config.tvl";
constexpr std::string_view kMobilesTail = "obiles.tvl";  // "mobiles.tvl" less its first letter

// The key repeated whole to a multiple of eight bytes, so the XOR runs a word at a time.
constexpr std::size_t kBlockRepeats = 64;

// The key must not be empty: the block would be empty too and the outer loop would never advance.
// ScrambleConfigText checks this.
void XorWithKey(std::string& text, std::string_view key) {
  std::string block;
  block.reserve(key.size() * kBlockRepeats);
  for (std::size_t i = 0; i < kBlockRepeats; ++i) block.append(key);
  // The block holds whole keys, so each start falls on the key's first character. A 5-character
  // key gives a 320-byte block; 700 bytes of text take steps of 320, 320 and 60, the last as 7
  // words and 4 single bytes.
  for (std::size_t start = 0; start < text.size(); start += block.size()) {
    const std::size_t n = std::min(block.size(), text.size() - start);
    char* out = text.data() + start;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
      std::uint64_t word, mask;
      // Copying through memcpy avoids alignment demands on the text's bytes.
      std::memcpy(&word, out + i, sizeof word);
      std::memcpy(&mask, block.data() + i, sizeof mask);
      word ^= mask;
      std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < n; ++i) out[i] = static_cast<char>(out[i] ^ block[i]);
  }
}

}  // namespace

std::string_view ScrambleKeyFor(std::string_view path) {
  if (path.size() < kTailLength) return {};
  const std::string_view tail = path.substr(path.size() - kTailLength);
  if (tail == kConfigTail) return build::kConfigKey;
  if (tail == kMobilesTail) return build::kMobilesKey;
  return {};
}

void ScrambleConfigText(std::string& text, std::string_view path) {
  const std::string_view key = ScrambleKeyFor(path);
  if (!key.empty()) XorWithKey(text, key);
}

}  // namespace tovalo::ini
