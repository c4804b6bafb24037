/*
 * Runs compute_snapshot on chosen settings and a fixed moment in a named zone, then checks the
 * rows and the sun it returns. Most tests go through small helpers that build settings with one
 * visible period and take out the single resulting row; week_number is also tested directly.
 * Bounds are compared as RFC 3339 text, so the instant and the UTC offset must both be right,
 * which matters around clock changes. The current time is passed in, so results do not depend on
 * when the tests run.
 */
#include "glimra/snapshot.h"

#include <gtest/gtest.h>

#include "zoned_test_support.h"

namespace glimra {
namespace {

using testing::at;
using testing::ymd;

// Seconds in a day of 24 hours. It fits the Tokyo cases that use it, but not a day on which the
// clocks change.
constexpr double kDay = 86400.0;

// A row's bounds as the status report writes them.
std::string start_of(const ProgressRow& row) { return format_rfc3339(row.bounds.value().start); }
// value() throws if the row has no bounds, so such a row fails the test instead of being read.
std::string end_of(const ProgressRow& row) { return format_rfc3339(row.bounds.value().end); }

// Reports a failed computation with its message but lets the caller go on. ASSERT macros need a
// function returning void, so the fallback is an empty snapshot, and a caller must check the
// number of rows before indexing them.
ProgressSnapshot snapshot_at(const Settings& settings, const char* zone, const char* now) {
  auto snapshot = compute_snapshot(settings, at(zone, now));
  EXPECT_TRUE(snapshot) << (snapshot ? "" : snapshot.error());
  return snapshot ? *snapshot : ProgressSnapshot{};
}

// Everything but the visible periods keeps its default, including a waking day from 08:00 to 23:00
// and no coordinates, hence no sun.
Settings with_rows(std::vector<Period> visible) {
  Settings settings;
  settings.visible = std::move(visible);
  return settings;
}

// For settings with exactly one visible period. The row is returned by value because the snapshot
// it comes from ends with this function.
ProgressRow only_row(const Settings& settings, const char* zone, const char* now) {
  auto snapshot = snapshot_at(settings, zone, now);
  EXPECT_EQ(snapshot.rows.size(), 1u);
  return snapshot.rows.empty() ? ProgressRow{} : snapshot.rows.front();
}

TEST(ComputeSnapshot, BuildsEveryRowForOneMoment) {
  // The default settings show all six periods, in the order of the table below. The birth date
  // feeds the Life row and the birthday marker on the Year row; the coordinates are what make a
  // sun possible.
  Settings settings;
  settings.life.birthDate = "1990-06-15";
  settings.solar.latitude = 35.6895;
  settings.solar.longitude = 139.6917;
  const ProgressSnapshot snapshot =
      snapshot_at(settings, "Asia/Tokyo", "2025-05-14T15:30:45.123456789+09:00");

  EXPECT_EQ(format_rfc3339(snapshot.generatedAt), "2025-05-14T15:30:45.123456789+09:00");
  ASSERT_EQ(snapshot.rows.size(), 6u);
  // An end bound is the first instant after the period, so the quarter ends on July 1 while its
  // detail names June 30. Life runs from noon on the birth date to noon 84 years later, 1990 to
  // 2074. The age on May 14, 2025 is 34 years and 333 days, which gives 34.9.
  const struct {
    Period period;
    std::string_view title;
    std::optional<std::string> detail;
    std::string_view start;
    std::string_view end;
  } expected[] = {
      {Period::Day, "Day", std::nullopt, "2025-05-14T08:00:00+09:00", "2025-05-14T23:00:00+09:00"},
      {Period::Week, "Week 20", std::nullopt, "2025-05-12T00:00:00+09:00",
       "2025-05-19T00:00:00+09:00"},
      {Period::Month, "May", std::nullopt, "2025-05-01T00:00:00+09:00",
       "2025-06-01T00:00:00+09:00"},
      {Period::Quarter, "Quarter Q2", "Apr 1 \xE2\x80\x93 Jun 30", "2025-04-01T00:00:00+09:00",
       "2025-07-01T00:00:00+09:00"},
      {Period::Year, "Year 2025", std::nullopt, "2025-01-01T00:00:00+09:00",
       "2026-01-01T00:00:00+09:00"},
      {Period::Life, "Life", "Age 34.9 / 84.0", "1990-06-15T12:00:00+09:00",
       "2074-06-15T12:00:00+09:00"},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const ProgressRow& row = snapshot.rows[i];
    EXPECT_EQ(row.period, expected[i].period) << i;
    EXPECT_EQ(row.title, expected[i].title) << i;
    EXPECT_EQ(row.detail, expected[i].detail) << i;
    EXPECT_EQ(start_of(row), expected[i].start) << i;
    EXPECT_EQ(end_of(row), expected[i].end) << i;
    // Only the Year row carries a marker; the other five must leave it absent.
    EXPECT_EQ(row.marker.has_value(), row.period == Period::Year) << i;
  }

  const ProgressRow& day = snapshot.rows[0];
  // From 08:00 to 15:30:45.123 is 27,045,123 ms out of 15 hours, or 54,000,000 ms. The digits
  // below a millisecond are kept in generatedAt but dropped from the progress.
  EXPECT_DOUBLE_EQ(day.elapsed, 27'045'123.0 / 54'000'000.0);
  EXPECT_DOUBLE_EQ(day.remainingSeconds, (1 - 27'045'123.0 / 54'000'000.0) * 54'000.0);
  EXPECT_DOUBLE_EQ(day.onePercentSeconds, 540.0);
  // June 15 has 165 full days before it in 2025, and the birthday is placed at noon, hence 165.5
  // of 365.
  EXPECT_DOUBLE_EQ(*snapshot.rows[4].marker, 165.5 / 365.0);

  ASSERT_TRUE(snapshot.sun);
  // The first 16 characters reach to the minute, so the seconds of the solar formula are left
  // open.
  EXPECT_EQ(format_rfc3339(snapshot.sun->sunrise).substr(0, 16), "2025-05-14T04:37");
  EXPECT_EQ(format_rfc3339(snapshot.sun->sunset).substr(0, 16), "2025-05-14T18:37");
  // The fractions are positions within the waking day, not the calendar day. Sunrise at 04:37 lies
  // before 08:00 and is held at 0; sunset at 18:37 is 637 of 900 minutes in, about 0.71.
  EXPECT_EQ(snapshot.sun->sunriseFraction, 0.0);
  EXPECT_GT(snapshot.sun->sunsetFraction, 0.7);
  EXPECT_LT(snapshot.sun->sunsetFraction, 0.8);
}

TEST(ComputeSnapshot, EmptyVisibleStillHasTheMomentAndTheSun) {
  // With no Day row to lean on, the sun's fractions must still be measured against the day set in
  // the settings.
  Settings settings = with_rows({});
  settings.solar.latitude = 52.52;
  settings.solar.longitude = 13.405;
  settings.day = {"08:00", "20:00"};
  const ProgressSnapshot snapshot =
      snapshot_at(settings, "Europe/Berlin", "2025-06-10T12:00:00+02:00");
  EXPECT_TRUE(snapshot.rows.empty());
  EXPECT_EQ(format_rfc3339(snapshot.generatedAt), "2025-06-10T12:00:00+02:00");
  ASSERT_TRUE(snapshot.sun);
  // The sun rises before 08:00 and sets after 20:00.
  EXPECT_EQ(snapshot.sun->sunriseFraction, 0.0);
  EXPECT_EQ(snapshot.sun->sunsetFraction, 1.0);
}

TEST(ComputeSnapshot, HasNoSunWhenDisabledUnplacedOrPolar) {
  // One Settings object is changed step by step, so the order of the lines matters: each check
  // builds on the values set before it.
  Settings settings = with_rows({});
  const char* now = "2025-06-21T12:00:00+02:00";
  EXPECT_FALSE(snapshot_at(settings, "Europe/Oslo", now).sun);
  settings.solar.latitude = 78.0;
  settings.solar.longitude = 15.6;
  // At 78 degrees north the sun does not set on June 21, so there is neither sunrise nor sunset to
  // report.
  EXPECT_FALSE(snapshot_at(settings, "Europe/Oslo", now).sun);
  settings.solar.latitude = 59.9;
  // Same moment and longitude at a lower latitude: a sun appears, so its absence above was due to
  // the latitude. The last check then changes nothing but the enabled flag.
  EXPECT_TRUE(snapshot_at(settings, "Europe/Oslo", now).sun);
  settings.solar.enabled = false;
  EXPECT_FALSE(snapshot_at(settings, "Europe/Oslo", now).sun);
}

TEST(ComputeSnapshot, ReturnsTheFirstValidationMessage) {
  Settings settings;
  settings.macOS.accent = "red";
  EXPECT_EQ(compute_snapshot(settings, at("Asia/Tokyo", "2025-01-01T00:00:00Z")),
            std::unexpected(std::string{"macOS.accent is not supported"}));
  // Back to the defaults, so that the bad birth date is the only broken rule left.
  settings = Settings{};
  settings.life.birthDate = "1990-02-30";
  EXPECT_EQ(compute_snapshot(settings, at("Asia/Tokyo", "2025-01-01T00:00:00Z")),
            std::unexpected(std::string{"life.birthDate must use YYYY-MM-DD"}));
}

struct DayRowCase {
  const char* zone;
  // The bounds as wall-clock settings; row_start and row_end are the instants they must turn into.
  const char* start;
  const char* end;
  const char* now;
  const char* row_start;
  const char* row_end;
  // A fraction from 0 to 1, while the next two fields are in seconds.
  double elapsed;
  double remaining;
  double one_percent;
};

TEST(DayRow, RunsOnRealInstantsAcrossMidnightAndClockChanges) {
  // Lengths are real time, not wall-clock differences. In the second case the day that began
  // yesterday at 07:00 ended at 01:00; at 03:00 it stays on show as complete, since the next has
  // not begun, and 18 hours give 648 seconds per percent. Equal bounds mean a full day, and at
  // exactly 06:00 the new one has started. On the 23-hour day in Berlin, noon is 11 real hours
  // after midnight, so 11/23 has passed and 12 hours remain.
  const DayRowCase cases[] = {
      // Before the day starts: nothing elapsed, the whole day remaining.
      {"Asia/Tokyo", "08:00", "23:00", "2025-06-10T06:00:00+09:00", "2025-06-10T08:00:00+09:00",
       "2025-06-10T23:00:00+09:00", 0.0, 54'000.0, 540.0},
      {"Asia/Tokyo", "07:00", "01:00", "2025-06-10T03:00:00+09:00", "2025-06-09T07:00:00+09:00",
       "2025-06-10T01:00:00+09:00", 1.0, 0.0, 648.0},
      {"Asia/Tokyo", "06:00", "06:00", "2025-06-10T06:00:00+09:00", "2025-06-10T06:00:00+09:00",
       "2025-06-11T06:00:00+09:00", 0.0, kDay, 864.0},
      // The day the clocks go forward has 23 hours, the day they go back 25.
      {"Europe/Berlin", "00:00", "00:00", "2025-03-30T12:00:00+02:00", "2025-03-30T00:00:00+01:00",
       "2025-03-31T00:00:00+02:00", 11.0 / 23.0, 43'200.0, 828.0},
      {"Europe/Berlin", "00:00", "00:00", "2025-10-26T12:00:00+01:00", "2025-10-26T00:00:00+02:00",
       "2025-10-27T00:00:00+01:00", 13.0 / 25.0, 43'200.0, 900.0},
      // Before it starts a day's remaining time is its whole length: 01:00 to 04:00 on the wall
      // clock lasts two hours in spring and four in autumn.
      {"Europe/Berlin", "01:00", "04:00", "2025-03-30T00:30:00+01:00",
       "2025-03-30T01:00:00+01:00", "2025-03-30T04:00:00+02:00", 0.0, 7'200.0, 72.0},
      {"Europe/Berlin", "01:00", "04:00", "2025-10-26T00:30:00+02:00",
       "2025-10-26T01:00:00+02:00", "2025-10-26T04:00:00+01:00", 0.0, 14'400.0, 144.0},
      // A start in the skipped hour moves to 03:00; one in the repeated hour takes the first.
      {"Europe/Berlin", "02:30", "14:30", "2025-03-30T08:30:00+02:00", "2025-03-30T03:00:00+02:00",
       "2025-03-30T14:30:00+02:00", 5.5 / 11.5, 21'600.0, 414.0},
      {"Europe/Berlin", "02:30", "14:30", "2025-10-26T08:30:00+01:00", "2025-10-26T02:30:00+02:00",
       "2025-10-26T14:30:00+01:00", 7.0 / 13.0, 21'600.0, 468.0},
      // Lord Howe's half-hour shift: 02:00 to 02:29 do not exist.
      {"Australia/Lord_Howe", "00:00", "00:00", "2024-10-06T12:00:00+11:00",
       "2024-10-06T00:00:00+10:30", "2024-10-07T00:00:00+11:00", 11.5 / 23.5, 43'200.0, 846.0},
  };
  for (const auto& c : cases) {
    Settings settings = with_rows({Period::Day});
    settings.day = {c.start, c.end};
    const ProgressRow row = only_row(settings, c.zone, c.now);
    EXPECT_EQ(start_of(row), c.row_start) << c.now;
    EXPECT_EQ(end_of(row), c.row_end) << c.now;
    EXPECT_DOUBLE_EQ(row.elapsed, c.elapsed) << c.now;
    // The remaining time is derived from the elapsed fraction, so a fraction such as 11/23 brings
    // rounding; a microsecond of tolerance absorbs it.
    EXPECT_NEAR(row.remainingSeconds, c.remaining, 1e-6) << c.now;
    EXPECT_DOUBLE_EQ(row.onePercentSeconds, c.one_percent) << c.now;
  }
}

TEST(WeekNumber, TurnsTheYearInBothSchemes) {
  const struct {
    date::year_month_day day;
    unsigned monday;  // ISO 8601
    // Week 1 is the one containing January 1, and a new number starts each Sunday. The count
    // restarts on January 1 even in mid-week, so December 29, 2024 is in week 53 and January 1,
    // 2025, in the same seven days, is in week 1. For December 31, 2000, 365 days after a
    // Saturday, (365 + 6) / 7 + 1 gives 54.
    unsigned sunday;
  } cases[] = {
      {ymd(2024, 12, 29), 52, 53},  // a Sunday: starts a Sunday week
      {ymd(2024, 12, 30), 1, 53},   // ISO week 1 of 2025 begins on this Monday
      {ymd(2025, 1, 1), 1, 1},      // a Wednesday
      {ymd(2025, 1, 4), 1, 1},      // the Saturday after
      {ymd(2025, 1, 5), 1, 2},      // a new Sunday week
      {ymd(2025, 1, 6), 2, 2},      // a new ISO week
      {ymd(2021, 1, 3), 53, 2},     // still in ISO week 53 of 2020
      {ymd(2020, 12, 31), 53, 53},  // 2020 has 53 ISO weeks
      {ymd(2026, 12, 29), 53, 53},  // and so has 2026
      {ymd(2000, 12, 31), 52, 54},  // a leap year that began on a Saturday
      {ymd(2023, 1, 1), 52, 1},     // a Sunday that is January 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(week_number(c.day, WeekStart::Monday), c.monday) << c.day;
    EXPECT_EQ(week_number(c.day, WeekStart::Sunday), c.sunday) << c.day;
  }
}

TEST(WeekRow, StartsOnTheConfiguredDay) {
  Settings settings = with_rows({Period::Week});
  const char* new_years_day = "2025-01-01T10:00:00+09:00";
  ProgressRow row = only_row(settings, "Asia/Tokyo", new_years_day);
  EXPECT_EQ(row.title, "Week 1");
  EXPECT_EQ(start_of(row), "2024-12-30T00:00:00+09:00");
  EXPECT_EQ(end_of(row), "2025-01-06T00:00:00+09:00");

  settings.week.startsOn = WeekStart::Sunday;
  row = only_row(settings, "Asia/Tokyo", new_years_day);
  // The number comes from the current date, not from the start of the row: the row starts on
  // December 29, which by itself would be week 53.
  EXPECT_EQ(row.title, "Week 1");
  EXPECT_EQ(start_of(row), "2024-12-29T00:00:00+09:00");
  EXPECT_EQ(end_of(row), "2025-01-05T00:00:00+09:00");
  // Midnight belongs to the week that begins then, not to the one that ends.
  EXPECT_EQ(only_row(settings, "Asia/Tokyo", "2025-01-05T00:00:00+09:00").title, "Week 2");
}

TEST(QuarterRow, NamesTheQuarterOfEitherCycle) {
  // The cycle changes the name but not the three-month blocks: January to March is Q1 of the
  // calendar and Q4 of the fiscal year, with the same bounds. April 1 at midnight tests the first
  // instant of a fiscal year, and August 31 a month whose last day is not the quarter's.
  const struct {
    QuarterCycle cycle;
    const char* now;
    std::string_view title;
    std::string_view detail;
    std::string_view start;
  } cases[] = {
      {QuarterCycle::Calendar, "2025-11-20T12:00:00+09:00", "Quarter Q4",
       "Oct 1 \xE2\x80\x93 Dec 31", "2025-10-01T00:00:00+09:00"},
      {QuarterCycle::Calendar, "2025-02-28T12:00:00+09:00", "Quarter Q1",
       "Jan 1 \xE2\x80\x93 Mar 31", "2025-01-01T00:00:00+09:00"},
      {QuarterCycle::Calendar, "2025-08-31T23:59:59+09:00", "Quarter Q3",
       "Jul 1 \xE2\x80\x93 Sep 30", "2025-07-01T00:00:00+09:00"},
      {QuarterCycle::JapanFiscal, "2025-01-15T12:00:00+09:00", "Fiscal Q4",
       "Jan 1 \xE2\x80\x93 Mar 31", "2025-01-01T00:00:00+09:00"},
      {QuarterCycle::JapanFiscal, "2025-04-01T00:00:00+09:00", "Fiscal Q1",
       "Apr 1 \xE2\x80\x93 Jun 30", "2025-04-01T00:00:00+09:00"},
      {QuarterCycle::JapanFiscal, "2025-09-30T12:00:00+09:00", "Fiscal Q2",
       "Jul 1 \xE2\x80\x93 Sep 30", "2025-07-01T00:00:00+09:00"},
      {QuarterCycle::JapanFiscal, "2025-12-31T12:00:00+09:00", "Fiscal Q3",
       "Oct 1 \xE2\x80\x93 Dec 31", "2025-10-01T00:00:00+09:00"},
  };
  for (const auto& c : cases) {
    Settings settings = with_rows({Period::Quarter});
    settings.quarter.cycle = c.cycle;
    const ProgressRow row = only_row(settings, "Asia/Tokyo", c.now);
    EXPECT_EQ(row.title, c.title) << c.now;
    EXPECT_EQ(row.detail, std::string{c.detail}) << c.now;
    EXPECT_EQ(start_of(row), c.start) << c.now;
  }
}

TEST(QuarterRow, NamesTheLastDayEvenWhenItIsShort) {
  // In 2024 Berlin moved its clocks forward on March 31, the last day of the first quarter.
  Settings settings = with_rows({Period::Quarter});
  const ProgressRow row = only_row(settings, "Europe/Berlin", "2024-02-15T12:00:00+01:00");
  EXPECT_EQ(start_of(row), "2024-01-01T00:00:00+01:00");
  // The offset differs from the one at the start, because the clocks changed within the quarter.
  // Going back 24 hours from this end would land on March 30 at 23:00, so the last day has to come
  // from the calendar date.
  EXPECT_EQ(end_of(row), "2024-04-01T00:00:00+02:00");
  EXPECT_EQ(row.detail, "Jan 1 \xE2\x80\x93 Mar 31");
  // Both dates are inclusive, unlike the end bound.
  EXPECT_EQ(row.quarter, (QuarterDays{ymd(2024, 1, 1), ymd(2024, 3, 31)}));
}

TEST(YearRow, MarksTheBirthdayAtNoon) {
  Settings settings = with_rows({Period::Year});
  settings.life.birthDate = "2000-02-29";
  // In a common year the February 29 birthday falls on February 28.
  ProgressRow row = only_row(settings, "Asia/Tokyo", "2025-06-01T00:00:00+09:00");
  EXPECT_EQ(row.title, "Year 2025");
  // Noon on February 28 is 31 + 27 full days and a half into the year, 58.5 of 365. In the leap
  // year below, February 29 exists and gives 59.5 of 366.
  EXPECT_DOUBLE_EQ(*row.marker, 58.5 / 365.0);
  row = only_row(settings, "Asia/Tokyo", "2024-06-01T00:00:00+09:00");
  EXPECT_DOUBLE_EQ(*row.marker, 59.5 / 366.0);

  // Without a birth date the row remains but has no marker.
  settings.life.birthDate.reset();
  EXPECT_EQ(only_row(settings, "Asia/Tokyo", "2024-06-01T00:00:00+09:00").marker, std::nullopt);
}

TEST(MonthRow, TitleIsTheEnglishMonthOfTheLocalDate) {
  const Settings settings = with_rows({Period::Month});
  // 20:00 UTC on the last day of a month is the next month in Tokyo.
  const ProgressRow row = only_row(settings, "Asia/Tokyo", "2025-02-28T20:00:00Z");
  EXPECT_EQ(row.title, "March");
  EXPECT_EQ(start_of(row), "2025-03-01T00:00:00+09:00");
  EXPECT_EQ(end_of(row), "2025-04-01T00:00:00+09:00");
  // March has 31 days and Tokyo does not change its clocks, so one percent is 31 * 86,400 / 100 =
  // 26,784 seconds.
  EXPECT_DOUBLE_EQ(row.onePercentSeconds, 31 * kDay / 100);
}

}  // namespace
}  // namespace glimra
