#include "common/text/UiText.h"

#include <QList>
#include <QStringList>

#include "common/text/Windows1252.h"

namespace tovalo::text {

QString FromWire(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  // Every code point of the code page lies in the basic plane: one QChar per byte.
  for (char b : bytes)
    text += QChar(static_cast<char16_t>(CodePointOf1252(static_cast<unsigned char>(b))));
  return text;
}

std::string ToWire(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // By code point, so a character outside the basic plane gives one "?", not two; a lone
  // surrogate arrives here as the replacement character and gives "?" too.
  for (char32_t codePoint : text.toUcs4()) {
    const auto byte = ByteOf1252(codePoint);
    bytes += byte ? static_cast<char>(*byte) : '?';
  }
  return bytes;
}

QString CharactersOutside1252(const QString& text) {
  QList<char32_t> outside;
  for (char32_t codePoint : text.toUcs4())
    if (!ByteOf1252(codePoint) && !outside.contains(codePoint)) outside.push_back(codePoint);
  return QString::fromUcs4(outside.constData(), outside.size());
}

QString NotCarriedMessage(const QString& typed) {
  const QString outside = CharactersOutside1252(typed);
  if (outside.isEmpty()) return {};
  QStringList each;
  for (char32_t codePoint : outside.toUcs4())
    each << "\"" + QString::fromUcs4(&codePoint, 1) + "\"";
  return "Tovalo2 cannot carry " + each.join(", ") + ". Please type the text again without " +
         (each.size() == 1 ? "it." : "them.");
}

}  // namespace tovalo::text
