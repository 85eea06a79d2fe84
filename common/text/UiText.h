#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace tovalo::text {

// The UI boundary: wire and file bytes (Windows-1252) to Unicode and back. Every byte
// survives FromWire then ToWire; a character Windows-1252 cannot write becomes "?".
QString FromWire(std::string_view bytes);
std::string ToWire(const QString& text);
// The characters of text that Windows-1252 cannot write (those ToWire turns into "?"), each
// once, in the order they first come; empty when the whole text can be carried.
QString CharactersOutside1252(const QString& text);
// Empty when the whole of typed can be carried; otherwise the message that names the
// characters that cannot ("Tovalo2 cannot carry ..."), for a message box or a dialog's note.
QString NotCarriedMessage(const QString& typed);

}  // namespace tovalo::text
