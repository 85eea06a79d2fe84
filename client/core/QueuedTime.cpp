/*
 * Reads and writes the dates and times of queued messages as text. The parsers trim their input,
 * then take pieces off its front, so each step sees only what is left; text that doesn't fit
 * yields nullopt. ParseQueuedTime splits at the first blank and leaves the halves to ParseDateBox
 * and ParseTimeBox.
 */
#include "client/core/QueuedTime.h"

#include <cstdio>
#include <tuple>

namespace tovalo::client {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number of minDigits to maxDigits digits at the front of text, taken off it.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits,
                              std::size_t maxDigits) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < maxDigits && IsDigit(text[n]))
    value = value * 10 + (text[n++] - '0');
  // A digit left over after maxDigits fails the number instead of being split off: with a limit of
  // 2, "123" gives nullopt, not 12. On failure text is left as it was.
  if (n < minDigits || (n < text.size() && IsDigit(text[n]))) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "AM" or "PM" in any letter case: 0 for none, 1 for AM, 2 for PM, -1 for anything else.
int Meridiem(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return 0;
  if (text.size() != 2 || (text[1] != 'm' && text[1] != 'M')) return -1;
  if (text[0] == 'a' || text[0] == 'A') return 1;
  if (text[0] == 'p' || text[0] == 'P') return 2;
  return -1;
}

std::string Format(const char* format, int a, int b, int c = 0) {
  // snprintf cuts longer output to fit, and ignores c when the format uses only two numbers.
  char out[32];
  std::snprintf(out, sizeof out, format, a, b, c);
  return out;
}

}  // namespace

std::optional<TimeOfDay> ParseTimeBox(std::string_view text) {
  text = Trim(text);
  const auto hour = TakeNumber(text, 1, 2);
  if (!hour || !TakeChar(text, ':')) return std::nullopt;
  const auto minute = TakeNumber(text, 1, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (TakeChar(text, ':')) {
    const auto s = TakeNumber(text, 1, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  // Whatever follows the digits must be blank, AM or PM, so trailing text such as "9:30x" is
  // refused here.
  const int meridiem = Meridiem(text);
  if (meridiem < 0 || *minute > 59 || second > 59) return std::nullopt;
  int h = *hour;
  if (meridiem == 0) {
    if (h > 23) return std::nullopt;
  } else {
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM gives
    // 12 and 3 PM gives 15.
    h = h % 12 + (meridiem == 2 ? 12 : 0);
  }
  return TimeOfDay{h, *minute, second};
}

std::optional<CalendarDate> ParseDateBox(std::string_view text) {
  text = Trim(text);
  const auto year = TakeNumber(text, 4, 4);
  if (!year || text.empty() || (text.front() != '/' && text.front() != '-')) return std::nullopt;
  // The second separator must match the first, so "2024/05-07" is refused.
  const char mark = text.front();
  text.remove_prefix(1);
  const auto month = TakeNumber(text, 1, 2);
  if (!month || !TakeChar(text, mark)) return std::nullopt;
  const auto day = TakeNumber(text, 1, 2);
  if (!day || !text.empty() || *year < 1000) return std::nullopt;
  // The month is tested before DaysInMonth is called with it. 2024/02/29 passes, 2023/02/29 does
  // not.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
    return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

std::optional<wire::LocalDateTime> ParseQueuedTime(std::string_view text) {
  text = Trim(text);
  std::size_t blank = 0;
  while (blank < text.size() && !IsBlank(text[blank])) ++blank;
  const auto date = ParseDateBox(text.substr(0, blank));
  // Without a blank, this part is empty and the time fails to parse.
  const auto time = ParseTimeBox(text.substr(blank));
  if (!date || !time || blank == text.size()) return std::nullopt;
  return wire::LocalDateTime{date->year, date->month,  date->day,
                             time->hour, time->minute, time->second};
}

std::string TimeBoxText(const wire::LocalDateTime& t) {
  return Format("%02d:%02d", t.hour, t.minute);
}

std::string DateBoxText(const wire::LocalDateTime& t) {
  return Format("%04d/%02d/%02d", t.year, t.month, t.day);
}

// Seconds are dropped, so 09:30:45 is read back as 09:30:00.
std::string EditedTimeText(const wire::LocalDateTime& t) {
  return DateBoxText(t) + " " + TimeBoxText(t);
}

bool AtOrBefore(const wire::LocalDateTime& a, const wire::LocalDateTime& b) {
  // Tuples compare from the year down to the second, and equal times count as true.
  return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <=
         std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

}  // namespace tovalo::client
