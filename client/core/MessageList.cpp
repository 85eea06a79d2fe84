/*
 * Converts the queued list and the inbox to one string for saving, and back. Both directions rely
 * on the same layout: date/time, name, text, tag and kind, each closed by a piece mark, then a
 * mark closing the entry. The kind alone tells the parser which list an entry belongs to.
 */
#include "client/core/MessageList.h"

#include "common/text/FieldText.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"

namespace tovalo::client {

bool IsMessageTag(std::string_view tag) {
  static constexpr std::string_view kMessage = "message";
  if (tag.size() != kMessage.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    char c = tag[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMessage[i]) return false;
  }
  return true;
}

MessageLists ParseMessagesBlob(std::string_view blob) {
  MessageLists lists;
  std::size_t start = 0;
  while (start < blob.size()) {
    std::size_t end = blob.find(wire::kMessageEnd, start);
    if (end == std::string_view::npos) end = blob.size();
    const std::string_view entry = blob.substr(start, end - start);
    // When the last entry has no end mark, end is blob.size() and start goes one past it, which
    // still ends the loop.
    start = end + 1;
    if (entry.empty()) continue;
    std::vector<std::string> pieces = wire::SplitAt(entry, wire::kMessagePieceEnd);
    // Pieces beyond the fifth are ignored, not refused.
    if (pieces.size() < 5) continue;
    // Only the first four pieces are moved from, so the kind in pieces[4] is still intact for the
    // comparison below.
    MessageEntry e{std::move(pieces[0]), std::move(pieces[1]), std::move(pieces[2]),
                   std::move(pieces[3])};
    (pieces[4] == kQueuedKind ? lists.queued : lists.inbox).push_back(std::move(e));
  }
  return lists;
}

namespace {

void AppendEntry(std::string& out, const MessageEntry& e, std::string_view kind) {
  using text::FieldKind;
  for (const std::string* piece : {&e.dateTime, &e.name, &e.text, &e.tag}) {
    out += text::MakeSafe(FieldKind::BlobPiece, *piece);
    out += wire::kMessagePieceEnd;
  }
  out += kind;
  out += wire::kMessagePieceEnd;
  out += wire::kMessageEnd;
}

}  // namespace

std::string BuildMessagesBlob(const std::vector<MessageEntry>& queued,
                              const std::vector<MessageEntry>& inbox, bool withInbox) {
  std::string blob;
  for (const MessageEntry& e : queued) AppendEntry(blob, e, kQueuedKind);
  if (withInbox)
    for (const MessageEntry& e : inbox) AppendEntry(blob, e, kSavedKind);
  return blob;
}

}  // namespace tovalo::client
