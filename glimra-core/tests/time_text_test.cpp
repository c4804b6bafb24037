/*
 * Checks that zoned instants become RFC 3339 text or pattern-formatted text, and that RFC 3339
 * text becomes an instant again. Most tests walk a table of inputs and expected results, and the
 * expected instants are built by calendar arithmetic, so they do not rest on the parser being
 * tested. The round-trip test joins both directions on wall times that only the offset can tell
 * apart.
 */
#include "glimra/time_text.h"

#include <gtest/gtest.h>

#include "zoned_test_support.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::at;
using testing::zone;

// The time of day is simply added to midnight UTC, so 86399s + 999999999ns gives the last
// nanosecond of the day.
Instant utc(date::year_month_day day, std::chrono::nanoseconds time_of_day) {
  return Instant{date::sys_days{day}} + time_of_day;
}

TEST(FormatRfc3339, WritesLocalTimeFractionAndNumericOffset) {
  const auto day = testing::ymd(2025, 1, 6);
  // A fraction is written in the shortest group of three, six or nine digits that keeps the value:
  // 100ms gives .100, 120us gives .000120 and 1ns gives .000000001. A whole second has no
  // fraction, and UTC is written +00:00 rather than Z. The 1969 row makes sure that a time before
  // the epoch keeps a positive fraction.
  const struct {
    std::string_view zone;
    Instant instant;
    std::string_view text;
  } cases[] = {
      {"Asia/Tokyo", utc(day, 5h + 5min + 9s), "2025-01-06T14:05:09+09:00"},
      {"Etc/UTC", utc(day, 5h + 5min + 9s), "2025-01-06T05:05:09+00:00"},
      {"America/New_York", utc(day, 5h + 5min + 9s), "2025-01-06T00:05:09-05:00"},
      {"America/New_York", utc(day, 4h), "2025-01-05T23:00:00-05:00"},
      {"Australia/Lord_Howe", utc(day, 0h), "2025-01-06T11:00:00+11:00"},
      {"Asia/Kolkata", utc(day, 0h), "2025-01-06T05:30:00+05:30"},
      {"Etc/UTC", utc(day, 1s + 100ms), "2025-01-06T00:00:01.100+00:00"},
      {"Etc/UTC", utc(day, 1s + 123456us), "2025-01-06T00:00:01.123456+00:00"},
      {"Etc/UTC", utc(day, 1s + 1ns), "2025-01-06T00:00:01.000000001+00:00"},
      {"Etc/UTC", utc(day, 1s + 120us), "2025-01-06T00:00:01.000120+00:00"},
      {"Etc/UTC", utc(day, 86399s + 999999999ns), "2025-01-06T23:59:59.999999999+00:00"},
      {"Etc/UTC", utc(testing::ymd(1969, 12, 31), 23h + 59min + 59s + 500ms),
       "1969-12-31T23:59:59.500+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_rfc3339(ZonedTime{zone(c.zone), c.instant}), c.text) << c.text;
  }
}

// A signed 64-bit count of nanoseconds since 1970 reaches only from 1677 to 2262, so the years
// 1600 and 2400 need the millisecond type.
TEST(FormatRfc3339, WritesMillisecondTimesOutsideTheNanosecondRange) {
  // Tokyo kept local mean time (+09:18:59) before 1888: the offset goes to the nearest minute.
  const ZonedMillis old{zone("Asia/Tokyo"),
                        MillisInstant{date::sys_days{testing::ymd(1600, 1, 1)}}};
  // The wall time keeps its seconds while the offset is rounded, so this text read back would be
  // one second earlier than the instant it was written from.
  EXPECT_EQ(format_rfc3339(old), "1600-01-01T09:18:59+09:19");
  const ZonedMillis far{zone("Etc/UTC"),
                        MillisInstant{date::sys_days{testing::ymd(2400, 2, 29)}} + 1500ms};
  EXPECT_EQ(format_rfc3339(far), "2400-02-29T00:00:01.500+00:00");
}

TEST(ParseRfc3339, ReadsTheFormsOfCalendarTools) {
  const auto day = testing::ymd(2025, 1, 6);
  // The offset is subtracted to reach UTC: 09:00:00.5 at -05:30 is 14:30:00.5, and 00:30 at +23:59
  // is 00:31 on the day before. Thirteen fraction digits are accepted, but the result stops at
  // nanoseconds.
  const struct {
    std::string_view text;
    Instant instant;
  } cases[] = {
      {"2025-01-06T09:00:00Z", utc(day, 9h)},
      {"2025-01-06t09:00:00z", utc(day, 9h)},
      {"2025-01-06 09:00:00+01:00", utc(day, 8h)},
      {"2025-01-06T09:00:00-00:00", utc(day, 9h)},
      {"2025-01-06T09:00:00.5-05:30", utc(day, 14h + 30min + 500ms)},
      {"2025-01-06T09:00:00.000000001Z", utc(day, 9h + 1ns)},
      {"2025-01-06T09:00:00.1234567891234Z", utc(day, 9h + 123456789ns)},
      {"2025-01-06T00:30:00+23:59", utc(testing::ymd(2025, 1, 5), 30min + 1min)},
      {"2024-02-29T23:59:59Z", utc(testing::ymd(2024, 2, 29), 86399s)},
      // A leap second reads as the last nanosecond of its minute, fraction or not.
      {"2016-12-31T23:59:60Z", utc(testing::ymd(2016, 12, 31), 86399s + 999999999ns)},
      {"2016-12-31T23:59:60.25Z", utc(testing::ymd(2016, 12, 31), 86399s + 999999999ns)},
      {"1970-01-01T00:00:00Z", Instant{}},
      // Any year the text can write, to the nanosecond.
      {"0000-01-01T00:00:00.000000001Z", utc(testing::ymd(0, 1, 1), 1ns)},
      {"1600-01-01T00:00:00Z", utc(testing::ymd(1600, 1, 1), 0s)},
      {"9999-12-31T23:59:59.999999999Z", utc(testing::ymd(9999, 12, 31), 86399s + 999999999ns)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_rfc3339(c.text), c.instant) << c.text;
  }
}

// The whole text must match, so a space or junk at either end refuses it. Several rows sit just
// past an accepted value: second 61 where 60 is read as a leap second, offset +24:00 where +23:59
// passes, and February 29 in 2025, which is not a leap year. An offset or Z is required even after
// a fraction.
TEST(ParseRfc3339, RefusesEverythingElse) {
  for (std::string_view text : {
           "",
           "2025-01-06 09:00",
           "2025-01-06T09:00:00",
           "2025-01-06T09:00Z",
           "2025-02-29T09:00:00Z",
           "2025-04-31T09:00:00Z",
           "2025-13-01T09:00:00Z",
           "2025-00-01T09:00:00Z",
           "2025-01-00T09:00:00Z",
           "2025-01-06T24:00:00Z",
           "2025-01-06T12:60:00Z",
           "2025-01-06T12:00:61Z",
           "2025-01-06T09:00:00.Z",
           "2025-01-06T09:00:00,5Z",
           "2025-01-06T09:00:00+0100",
           "2025-01-06T09:00:00+01",
           "2025-01-06T09:00:00+24:00",
           "2025-01-06T09:00:00+01:60",
           "2025-01-06T09:00:00 +01:00",
           "2025-01-06T09:00:00Z ",
           " 2025-01-06T09:00:00Z",
           "2025-01-06T09:00:00Zjunk",
           "2025-1-06T09:00:00Z",
           "25-01-06T09:00:00Z",
           "+025-01-06T09:00:00Z",
           "2025-01-06X09:00:00Z",
           "2025/01/06T09:00:00Z",
           "2025-01-06T9:00:00Z",
           "2025-01-06T09:00:00.5",
       }) {
    EXPECT_EQ(parse_rfc3339(text), std::nullopt) << text;
  }
}

// Berlin passes 02:30 twice on this date, first at +02:00 and an hour later at +01:00, so losing
// the offset would merge two instants. Lord Howe turns back by only half an hour, from 02:00 to
// 01:30, which makes 01:40 at +10:30 the second pass.
TEST(Rfc3339, WhatIsWrittenReadsBackAsTheSameInstant) {
  for (const auto& [zone_name, text] : {
           std::pair{"Europe/Berlin", "2025-10-26T02:30:00.250+02:00"},
           std::pair{"Europe/Berlin", "2025-10-26T02:30:00.250+01:00"},
           std::pair{"Australia/Lord_Howe", "2024-04-07T01:40:00.123456+10:30"},
           std::pair{"Pacific/Kiritimati", "2025-06-01T23:59:59.999999999+14:00"},
       }) {
    const ZonedTime time = at(zone_name, text);
    EXPECT_EQ(format_rfc3339(time), text);
  }
}

TEST(FormatLocal, WritesEnglishNamesAndTheDirectivesGlimraUses) {
  const ZonedTime monday = at("Asia/Tokyo", "2025-01-06T14:05:09.75+09:00");
  // %-d drops the leading zero that %d keeps, and the .75 second never shows because %S writes
  // whole seconds. An unknown directive and a lone % at the end are copied as they stand, as are
  // the non-ASCII bytes of the middle dot.
  const struct {
    std::string_view pattern;
    std::string_view text;
  } cases[] = {
      {"%A, %b %-d \xC2\xB7 %H:%M", "Monday, Jan 6 \xC2\xB7 14:05"},
      {"%A, %b %-d \xC2\xB7 %H:%M:%S", "Monday, Jan 6 \xC2\xB7 14:05:09"},
      {"%Y-%m-%d", "2025-01-06"},
      {"%a %d %B", "Mon 06 January"},
      {"100%% at %H:%M", "100% at 14:05"},
      {"%q and %", "%q and %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_local(monday, c.pattern), c.text) << c.pattern;
  }
}

TEST(FormatLocal, NamesEveryMonthAndWeekday) {
  constexpr std::string_view months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
  // 2024-01-01 was a Monday; the 1st of each following month shifts the weekday.
  constexpr std::string_view weekdays[] = {"Monday",    "Thursday", "Friday", "Monday",
                                           "Wednesday", "Saturday", "Monday", "Thursday",
                                           "Sunday",    "Tuesday",  "Friday", "Sunday"};
  // The shift is the length of the month before, modulo seven: January's 31 days move Monday to
  // Thursday, and February's 29 move Thursday to Friday. The twelve dates together reach all seven
  // weekdays.
  for (unsigned month = 1; month <= 12; ++month) {
    const ZonedMillis first{zone("Etc/UTC"),
                            MillisInstant{date::sys_days{testing::ymd(2024, month, 1)}}};
    const std::string_view name = months[month - 1];
    const std::string_view weekday = weekdays[month - 1];
    // The short names are expected to be the first three letters of the long ones, so May is the
    // same in both forms.
    EXPECT_EQ(format_local(first, "%B|%b|%A|%a|%-d"),
              std::string{name} + "|" + std::string{name.substr(0, 3)} + "|" +
                  std::string{weekday} + "|" + std::string{weekday.substr(0, 3)} + "|1");
  }
}

// A bare date has no zone, and the weekday has to be worked out from the date itself.
TEST(FormatDate, WritesACalendarDate) {
  EXPECT_EQ(format_date(testing::ymd(2025, 6, 30), "%a %b %-d, %Y (%Y-%m-%d)"),
            "Mon Jun 30, 2025 (2025-06-30)");
}

// One instant falls on two dates: 20:00 UTC is 05:00 the next day in Tokyo at +9, and 16:00 the
// same day in New York, which is on summer time at -4.
TEST(FormatLocal, ReadsTheDateInTheGivenZone) {
  const Instant instant = utc(testing::ymd(2025, 3, 31), 20h);
  EXPECT_EQ(format_local(ZonedTime{zone("Asia/Tokyo"), instant}, "%B %-d %H:%M"), "April 1 05:00");
  EXPECT_EQ(format_local(ZonedTime{zone("America/New_York"), instant}, "%B %-d %H:%M"),
            "March 31 16:00");
}

}  // namespace
}  // namespace glimra
