#include "common/text/LogSafe.h"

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

void AppendLogSafe(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (NeedsMark(b))
      AppendMark(out, b);
    else
      out += c;
  }
}

}  // namespace tovalo::text
