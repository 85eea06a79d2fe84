/*
 * Checks which bytes each FieldKind refuses, how MakeSafe replaces them and how NameProblem words
 * a refusal. Because a byte has only 256 values, the tests try all of them instead of samples.
 * IsForbidden is first proved against sets written out by hand, and the later tests then rely on
 * it to judge MakeSafe and IsValidName.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/text/FieldText.h"

namespace tovalo::text {
namespace {

constexpr FieldKind kKinds[] = {FieldKind::RecordField, FieldKind::BlobPiece, FieldKind::Name};

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

// Written out by value, independently of the table under test.
struct KindCase {
  FieldKind kind;
  // Held as 0 to 255, so 0xDE compares the same whether char is signed or not.
  std::set<int> forbidden;
};

const KindCase kKindCases[] = {
    {FieldKind::RecordField, {0xDE, 0x9C}},
    {FieldKind::BlobPiece, {0xDE, 0x9C, 0x83, 0x86, 0x8F, 0x90, 0xA4}},
    {FieldKind::Name,
     {0xDE, 0x9C, 0x83, 0xDF, 0xA4, 0x86, 0x8F, 0x90, 0x9D, 0xB5, 0x8C, '[', ']', '\r', '\n', '\0',
      ','}},
};

TEST(FieldText, EachKindRefusesExactlyItsBytes) {
  for (const KindCase& c : kKindCases) {
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(IsForbidden(c.kind, static_cast<char>(b)), c.forbidden.count(b) == 1)
          << "kind " << static_cast<int>(c.kind) << ", byte 0x" << std::hex << b;
    }
  }
}

TEST(FieldText, MakeSafeLeavesNoForbiddenByte) {
  for (FieldKind kind : kKinds) {
    for (int b = 0; b < 256; ++b) {
      const bool forbidden = IsForbidden(kind, static_cast<char>(b));
      const std::string safe = MakeSafe(kind, Byte(b));
      // A refused byte must be replaced, not dropped, so that the text shows something stood
      // there.
      ASSERT_FALSE(safe.empty()) << "byte 0x" << std::hex << b << " vanished";
      if (!forbidden) {
        EXPECT_EQ(safe, Byte(b));
        continue;
      }
      // A look-alike is fine in every kind: a message text made safe for a record can
      // later be saved in a blob.
      for (char out : safe) {
        // Replacements are tested against Name, whose set contains those of the other two kinds,
        // so passing here covers all three.
        EXPECT_FALSE(IsForbidden(FieldKind::Name, out))
            << "byte 0x" << std::hex << b << " became forbidden 0x"
            << static_cast<int>(static_cast<unsigned char>(out));
      }
    }
  }
}

TEST(FieldText, MakeSafeKeepsAllowedBytesInPlace) {
  const std::string all = AllBytes();
  const std::string safe = MakeSafe(FieldKind::RecordField, all);
  // Only the two framing bytes change; one of them becomes two bytes.
  EXPECT_EQ(safe.size(), all.size() + 1);
  // Bytes below 0x9C keep their positions. 0x9C itself becomes the two letters "oe", which shifts
  // what follows by one and makes the total 257, while 0xDE becomes the single byte 0xFE.
  EXPECT_EQ(safe.substr(0, 0x9C), all.substr(0, 0x9C));
  // Brackets become parentheses, CR and LF one space each, and the comma byte 0x82. The literal is
  // split because a hex escape would otherwise swallow the B as another digit.
  EXPECT_EQ(MakeSafe(FieldKind::Name, "[Sales]\r\nA,B"),
            "(Sales)  A\x82"
            "B");
  EXPECT_EQ(MakeSafe(FieldKind::RecordField,
                     "a\xDE"
                     "b\x9C"),
            "a\xFE"
            "boe");
  // 0xDF is refused only in names, so a blob piece keeps it.
  EXPECT_EQ(MakeSafe(FieldKind::BlobPiece, "caf\xE9 \xDF"), "caf\xE9 \xDF");
  EXPECT_EQ(MakeSafe(FieldKind::BlobPiece, ""), "");
}

struct NameCase {
  std::string name;
  std::string problem;
};

// An empty problem means that the name is accepted. Only the exact text "0" is refused, so "00"
// and " 0" pass, and so does the empty name. The NUL case gives its length because a plain literal
// would end at the NUL.
const NameCase kNameCases[] = {
    {"alice", ""},
    {"Jos\xE9 Mar\xEDn", ""},
    {"", ""},
    {"00", ""},
    {" 0", ""},
    {"0", "The name may not be 0"},
    {"Smith, John", "The name may not contain a comma"},
    {"[General]", "The name may not contain \"[\""},
    {"ab]", "The name may not contain \"]\""},
    {"a\rb", "The name may not contain a line break"},
    {"a\nb", "The name may not contain a line break"},
    {std::string("a\0b", 3), "The name may not contain a NUL character"},
    {"a\xDE"
     "b",
     "The name may not contain the character 0xDE"},
    {"stra\xDF"
     "e",
     "The name may not contain the character 0xDF"},
    {"\x9D", "The name may not contain the character 0x9D"},
    {"a,[", "The name may not contain a comma"},  // the first refused byte is named
};

TEST(FieldText, NameProblemNamesTheFirstRefusedByte) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(NameProblem(c.name), c.problem) << "name \"" << c.name << "\"";
    EXPECT_EQ(IsValidName(c.name), c.problem.empty()) << "name \"" << c.name << "\"";
  }
}

TEST(FieldText, EveryNameForbiddenByteIsRefusedAnywhereInTheName) {
  for (int b = 0; b < 256; ++b) {
    // The byte sits in the middle, so a check of only the first or last character would fail.
    // "ab0cd" stays valid, since 0 is refused only as the whole name.
    const std::string name = "ab" + Byte(b) + "cd";
    EXPECT_EQ(IsValidName(name), !IsForbidden(FieldKind::Name, static_cast<char>(b)))
        << "byte 0x" << std::hex << b;
  }
}

}  // namespace
}  // namespace tovalo::text
