#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doriradu/core/Host.h"
#include "doriradu/core/ListColumns.h"
#include "doriradu/core/SharedText.h"
#include "doriradu/core/TextBudget.h"
#include <unordered_map>

namespace tovalo::doriradu {

// A message addressed to a mobile phone of the directory.
struct MobileMessage {
  std::string to;    // the phone's name as the sender wrote it
  std::string from;  // the sender's alias
  SharedText text;   // one copy for every phone of the same message
};

enum class MobileQueueChange { Inserted, Removed, Cleared };

// The mobile queue in order of arrival, as the window shows it ("To", "From"). Nothing is
// sent to the phones. Its 30,000 ms timer is stopped and nothing starts it; once running,
// each tick would add 30 to the counter and, at 300 or more with entries waiting, empty
// the queue and set the counter back to 0. Bounded like the queued-message list, in entries
// and in bytes of text, per phone and in all.
class MobileQueue {
 public:
  static constexpr std::string_view kHeading = "Queued Mobile messages";
  static constexpr std::array<ListColumn, 2> kColumns{{{"To", 40}, {"From", 60}}};
  static constexpr std::string_view kDeleteItem = "&Delete mobile message";
  static constexpr std::chrono::milliseconds kTimerInterval{30000};
  static constexpr int kCountPerTick = 30;
  static constexpr int kCountToEmpty = 300;

  static constexpr std::size_t kMaxPerPhone = 1000;
  static constexpr std::size_t kMaxTotal = 100000;
  static constexpr std::size_t kMaxTextPerPhone = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxTextTotal = 64 * 1024 * 1024;

  enum class AddResult { Added, PhoneFull, ListFull, PhoneTextFull, ListTextFull };
  AddResult Add(std::string to, std::string from, SharedText text);
  std::size_t CountFor(std::string_view phone) const;
  std::size_t textBytes() const { return budget_.totalBytes(); }
  std::size_t textBytesFor(std::string_view phone) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const MobileMessage& at(std::size_t row) const { return entries_[row]; }
  // The operator's "&Delete mobile message" on the selected row.
  void RemoveRow(std::size_t row);

  // One tick of the timer, whoever drives it.
  void Tick();
  int counter() const { return counter_; }

  // The timer's handle while it runs; 0 while stopped, which it always is.
  TimerHandle timer = 0;

  std::uint64_t version() const { return version_; }

  void setOnChange(std::function<void(MobileQueueChange, std::size_t row)> onChange) {
    onChange_ = std::move(onChange);
  }

 private:
  void Notify(MobileQueueChange change, std::size_t row) {
    if (onChange_) onChange_(change, row);
  }

  void Forget(const MobileMessage& entry);

  std::vector<MobileMessage> entries_;
  std::unordered_map<std::string, std::size_t> countByPhone_;  // folded phone name
  TextBudget budget_{kMaxTextPerPhone, kMaxTextTotal};
  int counter_ = 0;
  std::uint64_t version_ = 0;  // counts every change, so a save knows when one is due
  std::function<void(MobileQueueChange, std::size_t)> onChange_;
};

}  // namespace tovalo::doriradu
