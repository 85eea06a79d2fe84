#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doriradu/core/ListColumns.h"

namespace tovalo::doriradu {

// A message kept for a recipient who was not connected.
struct QueuedMessage {
  std::uint64_t id = 0;  // never reused, so a paused delivery can find its place again
  std::string time;      // the sender's date and time text, unchanged
  std::string to;        // the recipient as the sender wrote it
  std::string from;      // the sender's alias
  std::string text;
};

enum class QueueChange { Inserted, Removed };

// The queued-message list in order of arrival, as the window shows it ("Time", "To",
// "From"). Entries are found by recipient through an index, so neither routing nor a
// login scans the whole list. Bounded, so no client can fill the server's memory with
// messages for names nobody has.
class QueuedMessages {
 public:
  static constexpr std::size_t kMaxPerRecipient = 1000;
  static constexpr std::size_t kMaxTotal = 100000;
  static constexpr std::string_view kHeading = "Queued Messages";
  static constexpr std::array<ListColumn, 3> kColumns{{{"Time", 20}, {"To", 40}, {"From", 40}}};
  static constexpr std::string_view kDeleteItem = "&Delete message";

  enum class AddResult { Added, RecipientFull, ListFull };
  AddResult Add(std::string time, std::string to, std::string from, std::string text);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const QueuedMessage& at(std::size_t row) const { return *entries_[row]; }
  std::optional<std::size_t> RowOf(std::uint64_t id) const;
  // Entries queued for that name, letter case ignored.
  std::size_t CountFor(std::string_view name) const;
  // The first entry for that name (letter case ignored) that came after the entry afterId
  // (0: from the start); nullptr when there is none.
  const QueuedMessage* NextFor(std::string_view name, std::uint64_t afterId) const;

  // False when the entry has gone already.
  bool Remove(std::uint64_t id);
  // The operator's "&Delete message" on the selected row.
  void RemoveRow(std::size_t row);

  // What a double-click shows: "Message sent at " + Time + " from " + From + " to " + To +
  // ":", CR LF CR LF, then the text.
  std::string DetailText(std::size_t row) const;

  // For the window: called after a row was inserted or removed, with its row number.
  void setOnChange(std::function<void(QueueChange, std::size_t row)> onChange) {
    onChange_ = std::move(onChange);
  }

 private:
  std::vector<std::unique_ptr<QueuedMessage>> entries_;                 // ids ascending
  std::unordered_map<std::string, std::set<std::uint64_t>> idsByName_;  // folded recipient
  std::uint64_t nextId_ = 1;
  std::function<void(QueueChange, std::size_t)> onChange_;
};

}  // namespace tovalo::doriradu
