#include "common/text/FieldText.h"

#include <array>
#include <cstdio>

#include "common/wire/Separators.h"

namespace tovalo::text {
namespace {

using namespace tovalo::wire;

// Look-alikes that every kind may carry.
constexpr char kSmallThorn = '\xFE';      // for the capital thorn 0xDE
constexpr char kLowSingleQuote = '\x82';  // looks like a comma

// The one table: which kinds refuse a byte, what a text gets instead, and how a refused
// name is told. A name refuses "," because the workstation list in config.tvl is cut at
// every comma; logins and aliases share the rule so that one check covers every name.
struct ForbiddenByte {
  char byte;
  bool inRecordField;
  bool inBlobPiece;
  bool inName;
  std::string_view lookAlike;
  std::string_view label;  // for NameProblem; empty: "the character 0xHH"
};

constexpr std::array kForbidden = {
    //            byte, record field, blob piece, name, look-alike, name problem label
    // Record framing.
    ForbiddenByte{kFieldSeparator, true, true, true, {&kSmallThorn, 1}, {}},
    ForbiddenByte{kRecordTerminator, true, true, true, "oe", {}},
    // Marks of the saved blobs and of "accepted".
    ForbiddenByte{kRecipientMark, false, true, true, "f", {}},
    ForbiddenByte{kSettingsSeparator, false, true, true, "+", {}},
    ForbiddenByte{kMessagePieceEnd, false, true, true, "?", {}},
    ForbiddenByte{kMessageEnd, false, true, true, "?", {}},
    ForbiddenByte{kAcceptedSeparator, false, true, true, "*", {}},
    // Name lists of both message sets.
    ForbiddenByte{kUserListMark, false, false, true, "ss", {}},
    ForbiddenByte{kLineSeparator, false, false, true, "?", {}},
    ForbiddenByte{kNameMark, false, false, true, "u", {}},
    ForbiddenByte{kItemMark, false, false, true, "OE", {}},
    // What a config.tvl section name cannot hold, and the workstation list's comma.
    ForbiddenByte{'[', false, false, true, "(", "\"[\""},
    ForbiddenByte{']', false, false, true, ")", "\"]\""},
    ForbiddenByte{'\r', false, false, true, " ", "a line break"},
    ForbiddenByte{'\n', false, false, true, " ", "a line break"},
    ForbiddenByte{'\0', false, false, true, " ", "a NUL character"},
    ForbiddenByte{',', false, false, true, {&kLowSingleQuote, 1}, "a comma"},
};

// The engine of config.tvl reads this text as "no section" or "no key".
constexpr std::string_view kNullMarker = "0";

constexpr bool RefusedBy(const ForbiddenByte& row, FieldKind kind) {
  switch (kind) {
    case FieldKind::RecordField:
      return row.inRecordField;
    case FieldKind::BlobPiece:
      return row.inBlobPiece;
    case FieldKind::Name:
      return row.inName;
  }
  return true;
}

constexpr int kKindCount = static_cast<int>(FieldKind::Name) + 1;  // Name is the last kind
constexpr signed char kAllowed = -1;

// Per kind and byte, the table row that refuses it: MakeSafe runs over whole blobs.
constexpr auto BuildIndex() {
  std::array<std::array<signed char, 256>, kKindCount> index{};
  for (int kind = 0; kind < kKindCount; ++kind) {
    index[kind].fill(kAllowed);
    for (std::size_t row = 0; row < kForbidden.size(); ++row)
      if (RefusedBy(kForbidden[row], static_cast<FieldKind>(kind)))
        index[kind][static_cast<unsigned char>(kForbidden[row].byte)] =
            static_cast<signed char>(row);
  }
  return index;
}
constexpr auto kIndex = BuildIndex();

const ForbiddenByte* Find(FieldKind kind, char b) {
  const signed char row = kIndex[static_cast<int>(kind)][static_cast<unsigned char>(b)];
  return row == kAllowed ? nullptr : &kForbidden[static_cast<std::size_t>(row)];
}

std::string Label(const ForbiddenByte& row) {
  if (!row.label.empty()) return std::string(row.label);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(row.byte));
  return std::string("the character ") + hex;
}

}  // namespace

bool IsForbidden(FieldKind kind, char b) { return Find(kind, b) != nullptr; }

std::string MakeSafe(FieldKind kind, std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (char b : text) {
    if (const ForbiddenByte* row = Find(kind, b))
      safe += row->lookAlike;
    else
      safe += b;
  }
  return safe;
}

std::string NameProblem(std::string_view name) {
  if (name == kNullMarker) return "The name may not be 0";
  for (char b : name)
    if (const ForbiddenByte* row = Find(FieldKind::Name, b))
      return "The name may not contain " + Label(*row);
  return {};
}

}  // namespace tovalo::text
