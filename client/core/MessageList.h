#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::client {

// One entry of the inbox ("From") or of the queued list ("To").
struct MessageEntry {
  std::string dateTime;
  std::string name;
  std::string text;
  std::string tag;  // inbox: empty; queued: the command word to send it with ("message")
};

// The inbox and the queued list as they are restored from and saved to the messages blob.
struct MessageLists {
  std::vector<MessageEntry> queued;
  std::vector<MessageEntry> inbox;
};

inline constexpr std::string_view kQueuedKind = "QUEUED";
inline constexpr std::string_view kSavedKind = "SAVED";

// Every entry of the blob: each message ends with 0x90, each of its pieces with 0x8F
// (date/time, name, text, tag, kind). An entry with fewer than five pieces is skipped;
// kind "QUEUED" goes to the queued list, anything else to the inbox.
MessageLists ParseMessagesBlob(std::string_view blob);

// The queued entries, then (withInbox) the inbox entries. Texts are made safe for the blob.
std::string BuildMessagesBlob(const std::vector<MessageEntry>& queued,
                              const std::vector<MessageEntry>& inbox, bool withInbox);

}  // namespace tovalo::client
