/*
 * Checks the conversion between Windows-1252 bytes and QString, and the messages about characters
 * that the code page lacks. From bytes to text nothing is lost, so FromWire followed by ToWire
 * returns the input. The other direction can lose characters, which is why CharactersOutside1252
 * and NotCarriedMessage name them.
 */
#include <gtest/gtest.h>

#include "common/text/UiText.h"
#include "common/text/Windows1252.h"

namespace tovalo::text {
namespace {

TEST(UiText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QString text = FromWire(all);
  // One QChar per byte, including the NUL at the front, which must not end the text.
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToWire(text), all);
}

struct CharCase {
  unsigned char byte;
  char16_t codePoint;
};

// The bytes that Windows-1252 leaves undefined, such as 0x81, map to the code point of the same
// number, which keeps the round trip complete.
const CharCase kCharCases[] = {
    {'A', u'A'},    {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC},  // euro
    {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    {0x83, 0x0192}, {0x86, 0x2020}, {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0},
    {0xA4, 0x00A4}, {0xDE, 0x00DE}, {0xDF, 0x00DF}, {0xFF, 0x00FF},
};

TEST(UiText, BytesMapToTheirWindows1252Characters) {
  for (const CharCase& c : kCharCases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(FromWire(byte), QString(QChar(c.codePoint))) << "byte " << int(c.byte);
    EXPECT_EQ(ToWire(QString(QChar(c.codePoint))), byte) << "byte " << int(c.byte);
  }
}

TEST(UiText, CharactersOutsideTheCodePageBecomeAQuestionMark) {
  EXPECT_EQ(ToWire(QString::fromUtf8("\u0410\u0431")), "??");   // Cyrillic
  EXPECT_EQ(ToWire(QString(QChar(0x0085))), "?");               // a C1 control the code page lacks
  EXPECT_EQ(ToWire(QString::fromUtf8("a\U0001F600b")), "a?b");  // one "?" per character
  // Half of a surrogate pair is no character by itself, yet it becomes one question mark and its
  // neighbours stay.
  const QChar loneSurrogate(char16_t(0xD800));
  EXPECT_EQ(ToWire(QString("x") + loneSurrogate + "y"), "x?y");
}

TEST(UiText, ByteOf1252AndCodePointAgreeForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const auto back = ByteOf1252(CodePointOf1252(static_cast<unsigned char>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  // The undefined bytes are 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they still convert both ways above.
  int undefined = 0;
  for (int b = 0; b < 256; ++b) undefined += IsDefinedIn1252(static_cast<unsigned char>(b)) ? 0 : 1;
  EXPECT_EQ(undefined, 5);
}

TEST(UiText, CharactersOutsideTheCodePageAreNamedOnceInOrder) {
  const struct {
    const char* utf8;
    const char* outside;
  } cases[] = {
      {"", ""},
      {"Caf\u00e9 \u20ac5 \u201cquoted\u201d", ""},  // all of it in the code page
      {"\u2713 ok \u4e2d\u2713", "\u2713\u4e2d"},
      {"smile \U0001F600", "\U0001F600"},  // outside the basic plane: one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    // The order is that of first appearance: the check mark occurs twice in the third text but is
    // listed once, before the Chinese character.
    EXPECT_EQ(CharactersOutside1252(QString::fromUtf8(c.utf8)), QString::fromUtf8(c.outside));
  }
}

TEST(UiText, TextNotCarriedIsToldByItsCharacters) {
  // One character ends the message with "without it", several with "without them". The last text
  // has four letters but only two different ones, so two are named.
  const struct {
    const char* utf8;
    const char* message;
  } cases[] = {
      {"Caf\u00e9 \u20ac5", ""},
      {"PC-\u03a9", "Tovalo2 cannot carry \"\u03a9\". Please type the text again without it."},
      {"\u043f\u0430\u043f\u0430",
       "Tovalo2 cannot carry \"\u043f\", \"\u0430\". Please type the text again without them."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(NotCarriedMessage(QString::fromUtf8(c.utf8)), QString::fromUtf8(c.message));
  }
}

}  // namespace
}  // namespace tovalo::text
