#pragma once
// The fixed bytes of the framing and of the lists nested in fields. Never write these
// as glyphs in a source file: in UTF-8 they would be two bytes.

namespace tovalo::wire {

// Record framing.
inline constexpr char kFieldSeparator = '\xDE';
inline constexpr char kRecordTerminator = '\x9C';

// Client <-> Doriradu lists and blobs.
inline constexpr char kRecipientMark = '\x83';  // after each name of a recipient or personal list
inline constexpr char kUserListMark = '\xDF';   // after each name of a "userlist" field
inline constexpr char kAcceptedSeparator = '\xA4';  // between the pieces of "accepted"
inline constexpr char kSettingsSeparator = '\x86';  // the settings blob's pieces
inline constexpr char kMessagePieceEnd = '\x8F';    // ends each piece of one saved message
inline constexpr char kMessageEnd = '\x90';         // ends each saved message

// Manager <-> Doriradu marks.
inline constexpr char kLineSeparator = '\x9D';  // directory dump pieces; upload lines
inline constexpr char kNameMark = '\xB5';       // user-name, alias and SMS lists
inline constexpr char kConnectedMark = '\xDF';  // connected list
inline constexpr char kItemMark = '\x8C';       // workstations and settings items

}  // namespace tovalo::wire
