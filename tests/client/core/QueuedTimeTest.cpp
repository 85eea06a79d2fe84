// What the time and date boxes of frmTime accept, the stored forms of a queued entry's
// Date/Time, and the dialog's decisions.
#include <gtest/gtest.h>

#include "client/core/QueuedTime.h"
#include "client/core/TimeForm.h"

namespace tovalo::client {
namespace {

using wire::LocalDateTime;

// Each row goes through both ParseTimeBox and TimeForm::TimeAccepted, so the dialog's check and
// the parser cannot come to disagree on these texts unnoticed.
TEST(QueuedTimeTest, TimeBoxForms) {
  struct Case {
    const char* text;
    bool accepted;
    int hour, minute, second;
  };
  // Hour and minute take one or two digits, so "9:5" is 09:05 but "9:005" is refused; seconds are
  // optional and default to 0. With AM or PM the hour must be 1 to 12: "9:05 pm" gives 21, "12:00
  // AM" gives 0, "12:30PM" stays 12, while "13:00 PM" and "0:10 AM" are refused.
  const Case cases[] = {
      {"9:05", true, 9, 5, 0},      {"09:05", true, 9, 5, 0},      {"9:5", true, 9, 5, 0},
      {"23:59", true, 23, 59, 0},   {"0:00", true, 0, 0, 0},       {"09:05:30", true, 9, 5, 30},
      {"  9:05 ", true, 9, 5, 0},   {"9:05 pm", true, 21, 5, 0},   {"12:00 AM", true, 0, 0, 0},
      {"12:30PM", true, 12, 30, 0}, {"1:02:03 am", true, 1, 2, 3}, {"", false, 0, 0, 0},
      {"9", false, 0, 0, 0},        {"905", false, 0, 0, 0},       {"24:00", false, 0, 0, 0},
      {"9:60", false, 0, 0, 0},     {"9:05:60", false, 0, 0, 0},   {"13:00 PM", false, 0, 0, 0},
      {"0:10 AM", false, 0, 0, 0},  {"9:05 xm", false, 0, 0, 0},   {"9::05", false, 0, 0, 0},
      {"123:00", false, 0, 0, 0},   {"9:005", false, 0, 0, 0},     {"9:05:", false, 0, 0, 0},
      {"a9:05", false, 0, 0, 0},    {"9.05", false, 0, 0, 0},      {"2026/12/16", false, 0, 0, 0},
      {"-1:05", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto t = ParseTimeBox(c.text);
    // A mismatch here ends the whole test, so later rows do not run; the EXPECT checks below let
    // the loop go on.
    ASSERT_EQ(t.has_value(), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(TimeForm::TimeAccepted(c.text), c.accepted) << c.text;
    // Refused rows carry zeros only as filler, and reading an empty optional would be undefined.
    if (!t) continue;
    EXPECT_EQ(t->hour, c.hour) << c.text;
    EXPECT_EQ(t->minute, c.minute) << c.text;
    EXPECT_EQ(t->second, c.second) << c.text;
  }
}

TEST(QueuedTimeTest, DateBoxForms) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The year needs exactly four digits and both separators must match, so "2026/12-16" fails. Days
  // follow the Gregorian leap rule: 29 February exists in 2000, divisible by 400, but not in 1900.
  const Case cases[] = {
      {"2026/12/16", true},
      {"2026/1/2", true},
      {"2026-12-16", true},
      {"2024/02/29", true},
      {" 2026/12/16 ", true},
      {"2000/02/29", true},
      {"2026/02/29", false},
      {"1900/02/29", false},
      {"2026/13/01", false},
      {"2026/00/10", false},
      {"2026/12/32", false},
      {"2026/04/31", false},
      {"16/12/2026", false},
      {"26/12/16", false},
      {"2026/12-16", false},
      {"2026/12/16 09:00", false},
      {"", false},
      {"9:05", false},
      {"0999/01/01", false},
      {"20261/01/01", false},
      {"2026/1/2x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDateBox(c.text).has_value(), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(TimeForm::DateAccepted(c.text), c.accepted) << c.text;
  }
  // The table checks acceptance only; this checks that each part lands in its own field.
  const auto d = ParseDateBox("2026-1-2");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->year, 2026);
  EXPECT_EQ(d->month, 1);
  EXPECT_EQ(d->day, 2);
}

// A stored value needs date and time with a space between them; either half alone, a "T" separator
// or trailing text gives no value.
TEST(QueuedTimeTest, BothStoredFormsRead) {
  EXPECT_EQ(ParseQueuedTime("2026/12/16 09:05:03"), (LocalDateTime{2026, 12, 16, 9, 5, 3}));
  EXPECT_EQ(ParseQueuedTime("2026/12/16 09:05"), (LocalDateTime{2026, 12, 16, 9, 5, 0}));
  EXPECT_EQ(ParseQueuedTime("2026/12/16  9:05 PM"), (LocalDateTime{2026, 12, 16, 21, 5, 0}));
  for (const char* bad : {"", "2026/12/16", "09:05", "2026/12/16 25:00", "x 09:05",
                          "2026/12/16 09:05 extra", "2026/12/16T09:05"})
    EXPECT_FALSE(ParseQueuedTime(bad).has_value()) << bad;
}

TEST(QueuedTimeTest, FormsAndOrder) {
  const LocalDateTime t{2027, 1, 2, 3, 4, 5};
  EXPECT_EQ(TimeBoxText(t), "03:04");
  EXPECT_EQ(DateBoxText(t), "2027/01/02");
  EXPECT_EQ(EditedTimeText(t), "2027/01/02 03:04");
  // The edited form has no seconds, so 03:04:05 reads back as 03:04:00.
  EXPECT_EQ(ParseQueuedTime(EditedTimeText(t)), (LocalDateTime{2027, 1, 2, 3, 4, 0}));
  EXPECT_TRUE(AtOrBefore(t, t));
  EXPECT_TRUE(AtOrBefore(LocalDateTime{2027, 1, 2, 3, 4, 4}, t));
  // Larger units decide first: 03:05:00 is later than 03:04:05 although its seconds are smaller.
  EXPECT_FALSE(AtOrBefore(LocalDateTime{2027, 1, 2, 3, 5, 0}, t));
  EXPECT_TRUE(AtOrBefore(LocalDateTime{2026, 12, 31, 23, 59, 59}, t));
}

TEST(TimeFormTest, OpensWithTheTimeAndConfirmsOnlyAcceptedText) {
  TimeForm form(TimeRequest{LocalDateTime{2026, 12, 16, 9, 5, 3}, false});
  EXPECT_EQ(form.timeText, "09:05");
  EXPECT_EQ(form.dateText, "2026/12/16");
  EXPECT_TRUE(form.CanConfirm());
  TimeAnswer answer;
  ASSERT_TRUE(form.Press(TimeButton::Ok, answer));
  EXPECT_EQ(answer.button, TimeButton::Ok);
  // The box was filled with "09:05", so confirming it untouched drops the original 3 seconds.
  EXPECT_EQ(answer.when, (LocalDateTime{2026, 12, 16, 9, 5, 0}));

  // Unfinished text blocks both confirming buttons, while Cancel still closes because it needs no
  // valid time.
  form.timeText = "9:";
  EXPECT_FALSE(form.CanConfirm());
  EXPECT_FALSE(form.Press(TimeButton::Ok, answer));
  EXPECT_FALSE(form.Press(TimeButton::SendToMe, answer));
  ASSERT_TRUE(form.Press(TimeButton::Cancel, answer));
  EXPECT_EQ(answer.button, TimeButton::Cancel);

  // Seconds typed by hand are kept, unlike those lost when the box is first filled.
  form.timeText = "17:30:15";
  form.dateText = "2027/2/3";
  ASSERT_TRUE(form.Press(TimeButton::SendToMe, answer));
  EXPECT_EQ(answer.button, TimeButton::SendToMe);
  EXPECT_EQ(answer.when, (LocalDateTime{2027, 2, 3, 17, 30, 15}));
}

TEST(TimeFormTest, ClosingRule) {
  const LocalDateTime when{2027, 1, 1, 8, 0, 0};
  struct Case {
    TimeButton button;
    bool editingTime;
    std::size_t ticked;
    bool cancelled, sendToMe, noRecipients;
  };
  // The ticked count matters only for Ok on an entry whose time is not being edited: zero then
  // cancels and reports noRecipients. SendToMe passes with none ticked, and Cancel wins whatever
  // is ticked.
  const Case cases[] = {
      {TimeButton::Ok, false, 3, false, false, false},
      {TimeButton::Ok, false, 0, true, false, true},
      {TimeButton::Ok, true, 0, false, false, false},
      {TimeButton::SendToMe, false, 0, false, true, false},
      {TimeButton::SendToMe, true, 2, false, true, false},
      {TimeButton::Cancel, false, 0, true, false, false},
      {TimeButton::Cancel, true, 3, true, false, false},
  };
  for (const Case& c : cases) {
    const TimeOutcome o = CloseTimeForm(TimeAnswer{c.button, when}, c.editingTime, c.ticked);
    // The row number comes from the element's address, so c must stay a reference into cases; a
    // copy would break the subtraction.
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(o.cancelled, c.cancelled) << row;
    EXPECT_EQ(o.sendToMe, c.sendToMe) << row;
    EXPECT_EQ(o.noRecipients, c.noRecipients) << row;
    // A cancelled outcome's time is left unchecked, so callers should not rely on it.
    if (!o.cancelled) {
      EXPECT_EQ(o.when, when) << row;
    }
  }
}

}  // namespace
}  // namespace tovalo::client
