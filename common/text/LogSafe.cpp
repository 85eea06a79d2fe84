#include "common/text/LogSafe.h"

#include <array>

#include "common/text/Windows1252.h"

namespace tovalo::text {
namespace {

bool NeedsMark(unsigned char b) { return b < 0x20 || b == 0x7F || !IsDefinedIn1252(b); }

void AppendMark(std::string& out, unsigned char b) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

}  // namespace

std::string LogSafe(std::string_view bytes) {
  std::string safe;
  AppendLogSafe(safe, bytes);
  return safe;
}

// Log lines are built on the routing path of every message: the usual text, which needs no
// mark, is copied in one piece.
void AppendLogSafe(std::string& out, std::string_view bytes) {
  static const std::array<bool, 256> kNeedsMark = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = NeedsMark(static_cast<unsigned char>(b));
    return table;
  }();
  std::size_t clean = 0;
  while (clean < bytes.size() && !kNeedsMark[static_cast<unsigned char>(bytes[clean])]) ++clean;
  out.append(bytes.substr(0, clean));
  if (clean == bytes.size()) return;
  out.reserve(out.size() + (bytes.size() - clean) * 2);
  for (char c : bytes.substr(clean)) {
    const auto b = static_cast<unsigned char>(c);
    if (kNeedsMark[b])
      AppendMark(out, b);
    else
      out += c;
  }
}

}  // namespace tovalo::text
