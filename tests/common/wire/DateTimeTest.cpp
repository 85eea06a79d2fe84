/*
 * Checks the text form of a local date and time, and the step from a clock instant to local parts.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "common/wire/DateTime.h"

namespace tovalo::wire {
namespace {

TEST(DateTimeText, TwoDigitFieldsAndFourDigitYear) {
  EXPECT_EQ(DateTimeText({2001, 12, 14, 9, 5, 3}), "2001/12/14 09:05:03");
  EXPECT_EQ(DateTimeText({2024, 1, 2, 23, 59, 0}), "2024/01/02 23:59:00");
}

TEST(ToLocal, BreaksAnInstantIntoLocalTime) {
  std::tm parts{};
  // Years count from 1900 and months from 0, so 11 is December.
  parts.tm_year = 2001 - 1900;
  parts.tm_mon = 11;
  parts.tm_mday = 14;
  parts.tm_hour = 9;
  parts.tm_min = 5;
  parts.tm_sec = 3;
  // -1 lets mktime decide about summer time, so the test holds in any time zone.
  parts.tm_isdst = -1;
  const auto instant = std::chrono::system_clock::from_time_t(std::mktime(&parts));
  EXPECT_EQ(ToLocal(instant), (LocalDateTime{2001, 12, 14, 9, 5, 3}));
}

}  // namespace
}  // namespace tovalo::wire
