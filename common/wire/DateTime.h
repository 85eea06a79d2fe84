#pragma once
#include <chrono>
#include <string>

namespace tovalo::wire {

// A point in local time, broken down. The cores get it from the clock they are given.
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// "yyyy/mm/dd Hh:Nn:Ss", 24-hour clock, e.g. "2001/12/14 09:05:03".
std::string DateTimeText(const LocalDateTime& t);
// The local time of a system-clock instant.
LocalDateTime ToLocal(std::chrono::system_clock::time_point t);

}  // namespace tovalo::wire
