/*
 * Breaks a system-clock instant into local calendar parts and writes such parts as zero-padded
 * text.
 */
#include "common/wire/DateTime.h"

#include <cstdio>
#include <ctime>

namespace tovalo::wire {

std::string DateTimeText(const LocalDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

LocalDateTime ToLocal(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // std::tm counts years from 1900 and months from 0: 101 and 11 become 2001 and 12.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace tovalo::wire
