#pragma once
// The date and time texts of the queued list and of frmTime: what the time and date boxes
// accept, the two forms a queued entry's Date/Time is stored in, and the order of times.
#include <optional>
#include <string>
#include <string_view>

#include "common/wire/DateTime.h"

namespace tovalo::client {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};
struct CalendarDate {
  int year = 0, month = 0, day = 0;
};

// The time box: "H:M" or "H:M:S" (one or two digits each, 24-hour clock), optionally
// followed by "AM" or "PM" (hour 1 to 12); blanks around are ignored.
std::optional<TimeOfDay> ParseTimeBox(std::string_view text);
// The date box: "yyyy/m/d" or "yyyy-m-d" naming a day of the calendar.
std::optional<CalendarDate> ParseDateBox(std::string_view text);
// A date, blanks, a time: the chosen time of frmTime and a queued entry's Date/Time in
// both stored forms ("yyyy/mm/dd Hh:Nn:Ss" when made, "yyyy/mm/dd Hh:Nn" after Edit Time).
std::optional<wire::LocalDateTime> ParseQueuedTime(std::string_view text);

// "Hh:Nn" and "yyyy/mm/dd": what the boxes show.
std::string TimeBoxText(const wire::LocalDateTime& t);
std::string DateBoxText(const wire::LocalDateTime& t);
// "yyyy/mm/dd Hh:Nn": a Date/Time after Edit Time.
std::string EditedTimeText(const wire::LocalDateTime& t);

// a is at or before b.
bool AtOrBefore(const wire::LocalDateTime& a, const wire::LocalDateTime& b);

}  // namespace tovalo::client
