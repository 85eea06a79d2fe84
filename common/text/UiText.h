#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace tovalo::text {

// The UI boundary: wire and file bytes (Windows-1252) to Unicode and back. Every byte
// survives FromWire then ToWire; a character Windows-1252 cannot write becomes "?".
QString FromWire(std::string_view bytes);
std::string ToWire(const QString& text);

}  // namespace tovalo::text
