#pragma once
#include <optional>

namespace tovalo::text {

// The code point of one Windows-1252 byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the code point of the same number, so every byte
// has exactly one code point and comes back unchanged.
char32_t CodePointOf1252(unsigned char byte);

// The byte of a code point, or nothing when Windows-1252 cannot write it.
std::optional<unsigned char> ByteOf1252(char32_t codePoint);

// False for the five undefined bytes.
bool IsDefinedIn1252(unsigned char byte);

}  // namespace tovalo::text
