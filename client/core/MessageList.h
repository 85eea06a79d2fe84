#pragma once
#include <chrono>
#include <cstddef>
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
  friend bool operator==(const MessageEntry&, const MessageEntry&) = default;
};

// An entry as the windows last showed it: its place then and its content. The lists may
// change while a dialog is open, so every action looks the entry up again by both.
struct EntryRef {
  std::size_t index = 0;
  MessageEntry entry;
};

// The inbox and the queued list as they are restored from and saved to the messages blob.
struct MessageLists {
  std::vector<MessageEntry> queued;
  std::vector<MessageEntry> inbox;
};

// Timer3 sends the queued entries that have fallen due, one every 100 ms.
inline constexpr std::chrono::milliseconds kQueuedSendingTick{15'000};
inline constexpr std::chrono::milliseconds kQueuedSendPause{100};
// The queued list's bound (Send Later refuses more; a restore keeps the first ones).
inline constexpr std::size_t kMaxQueuedEntries = 10'000;

inline constexpr char kDeleteAllText[] =
    "Are you sure you want to delete all the items in your inbox?";
inline constexpr char kDeleteAllCaption[] = "Delete all?";
inline constexpr char kEditMessagePrompt[] =
    "Enter new message or press Cancel to leave the message unchanged";
inline constexpr char kInputCancelled[] = "*cancelled*";

inline constexpr std::string_view kQueuedKind = "QUEUED";
inline constexpr std::string_view kSavedKind = "SAVED";
// A queued entry's tag: the command word it is sent with, or "delete" once Timer3 sent it.
inline constexpr std::string_view kDeleteTag = "delete";
// "message" in any letter case, as command words are compared.
bool IsMessageTag(std::string_view tag);

// Every entry of the blob: each message ends with 0x90, each of its pieces with 0x8F
// (date/time, name, text, tag, kind). An entry with fewer than five pieces is skipped;
// kind "QUEUED" goes to the queued list, anything else to the inbox.
MessageLists ParseMessagesBlob(std::string_view blob);

// The queued entries, then (withInbox) the inbox entries. Texts are made safe for the blob.
std::string BuildMessagesBlob(const std::vector<MessageEntry>& queued,
                              const std::vector<MessageEntry>& inbox, bool withInbox);

}  // namespace tovalo::client
