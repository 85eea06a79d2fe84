#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doriradu/core/ListColumns.h"
#include "doriradu/core/SharedText.h"
#include "doriradu/core/TextBudget.h"

namespace tovalo::doriradu {

// A message kept for a recipient who was not connected.
struct QueuedMessage {
  std::uint64_t id = 0;  // never reused; the window's order
  // The order of delivery among the entries of the same name: a delivery that pauses finds
  // its place again by it, and a dropped connection's messages go ahead of later ones.
  std::int64_t order = 0;
  std::string time;  // the sender's date and time text, unchanged
  std::string to;    // the recipient as the sender wrote it
  std::string from;  // the sender's alias
  SharedText text;   // one copy for every recipient of the same message
};

enum class QueueChange { Inserted, Removed };

// The queued-message list in order of arrival, as the window shows it ("Time", "To",
// "From"). Entries are found by recipient through an index, so neither routing nor a
// login scans the whole list. Bounded in entries and in bytes of text, so no client can
// fill the server's memory with messages for names nobody has.
class QueuedMessages {
 public:
  static constexpr std::size_t kMaxPerRecipient = 1000;
  static constexpr std::size_t kMaxTotal = 100000;
  static constexpr std::size_t kMaxTextPerRecipient = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxTextTotal = 64 * 1024 * 1024;
  static constexpr std::int64_t kBeforeFirst = std::numeric_limits<std::int64_t>::min();
  static constexpr std::string_view kHeading = "Queued Messages";
  static constexpr std::array<ListColumn, 3> kColumns{{{"Time", 20}, {"To", 40}, {"From", 40}}};
  static constexpr std::string_view kDeleteItem = "&Delete message";

  enum class AddResult { Added, RecipientFull, ListFull, RecipientTextFull, ListTextFull };
  // At the end of that name's entries, or at the given order among them.
  AddResult Add(std::string time, std::string to, std::string from, SharedText text,
                std::optional<std::int64_t> order = std::nullopt);
  // The order of the first entry queued for that name; nullopt when there is none.
  std::optional<std::int64_t> FirstOrderFor(std::string_view name) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const QueuedMessage& at(std::size_t row) const { return *entries_[row]; }
  std::optional<std::size_t> RowOf(std::uint64_t id) const;
  // Entries queued for that name, letter case ignored.
  std::size_t CountFor(std::string_view name) const;
  // The first entry for that name (letter case ignored) whose order comes after afterOrder;
  // nullptr when there is none.
  const QueuedMessage* NextFor(std::string_view name, std::int64_t afterOrder = kBeforeFirst) const;
  // Bytes of text held in all (a shared copy once) and for one name.
  std::size_t textBytes() const { return budget_.totalBytes(); }
  std::size_t textBytesFor(std::string_view name) const;

  // False when the entry has gone already.
  bool Remove(std::uint64_t id);
  // The operator's "&Delete message" on the selected row.
  void RemoveRow(std::size_t row);
  void Clear();

  // What a double-click shows: "Message sent at " + Time + " from " + From + " to " + To +
  // ":", CR LF CR LF, then the text.
  std::string DetailText(std::size_t row) const;

  // For the window: called after a row was inserted or removed, with its row number.
  std::uint64_t version() const { return version_; }

  void setOnChange(std::function<void(QueueChange, std::size_t row)> onChange) {
    onChange_ = std::move(onChange);
  }

 private:
  std::vector<std::unique_ptr<QueuedMessage>> entries_;  // ids ascending
  // folded recipient -> order -> id
  std::unordered_map<std::string, std::map<std::int64_t, std::uint64_t>> idsByName_;
  TextBudget budget_{kMaxTextPerRecipient, kMaxTextTotal};
  std::uint64_t nextId_ = 1;
  std::uint64_t version_ = 0;  // counts every change, so a save knows when one is due
  std::function<void(QueueChange, std::size_t)> onChange_;
};

}  // namespace tovalo::doriradu
