/*
 * Pins down how a birth date and a life expectancy become the life row. The row tests feed
 * settings from born() and the shared moment kNow to life_row and read back its share elapsed,
 * seconds left, bounds and text. The later tests check the pieces by themselves: the noon-to-noon
 * interval, the age in years, the rounded text and the table of countries. Expected values are
 * worked out by the calendar, so leap years and February 29 matter throughout.
 */
#include "glimra/life.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "zoned_test_support.h"

namespace glimra {
namespace {

using testing::at;
using testing::ymd;
using testing::zone;

LifeSettings born(std::string birth_date, double expectancy = 84.0) {
  LifeSettings life;
  life.birthDate = std::move(birth_date);
  life.expectancyYears = expectancy;
  return life;
}

const ZonedTime kNow = at("Asia/Tokyo", "2025-06-01T09:00:00+09:00");

TEST(LifeRow, WithoutABirthDateSaysNotConfigured) {
  ProgressRow expected;
  expected.period = Period::Life;
  expected.title = "Life";
  expected.detail = "Not configured";
  // A missing birth date is a normal row, not an error. Comparing whole rows also requires the
  // fields not set above to keep their defaults.
  const auto row = life_row(LifeSettings{}, kNow);
  EXPECT_EQ(row, expected);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->bounds, std::nullopt);
  EXPECT_TRUE(is_unconfigured_life(*row));
  EXPECT_FALSE(is_unconfigured_life(life_row(born("1990-06-15"), kNow).value()));
}

TEST(LifeRow, BeforeBirthHasTheWholeLifeAhead) {
  const auto row = life_row(born("2030-01-01"), kNow);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->elapsed, 0.0);
  // 84 years with 20 leap days, as 2100 has none: 30680 days, or 2650752000 seconds. Tokyo's
  // clocks do not change in that span, so each day counts 86400 seconds. The years still to pass
  // before the birth are not added.
  const double length =
      (date::sys_days{ymd(2114, 1, 1)} - date::sys_days{ymd(2030, 1, 1)}).count() * 86400.0;
  EXPECT_EQ(row->remainingSeconds, length);
  EXPECT_EQ(row->onePercentSeconds, length / 100);
  EXPECT_EQ(row->detail, "Age 0.0 / 84.0");
  EXPECT_EQ(format_rfc3339(row->bounds.value().start), "2030-01-01T12:00:00+09:00");
  EXPECT_EQ(format_rfc3339(row->bounds.value().end), "2114-01-01T12:00:00+09:00");
  EXPECT_EQ(row->marker, std::nullopt);
}

TEST(LifeRow, PastTheExpectedEndIsFullAndTheAgeGoesOn) {
  const auto row = life_row(born("1900-01-01"), kNow);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->elapsed, 1.0);
  EXPECT_EQ(row->remainingSeconds, 0.0);
  // The age is not capped at the expectancy: 125 years up to January 1, 2025, then 151 of 365
  // days, gives 125.41.
  EXPECT_EQ(row->detail, "Age 125.4 / 84.0");
  EXPECT_EQ(format_rfc3339(row->bounds.value().end), "1984-01-01T12:00:00+09:00");
}

TEST(LifeRow, ReachesBirthDatesFarOutsideTheClocksRange) {
  // Tokyo kept local mean time (+09:18:59) in 1600; the text rounds the offset to the minute.
  const auto row = life_row(born("1600-01-01", 150.0), kNow);
  ASSERT_TRUE(row);
  EXPECT_EQ(format_rfc3339(row->bounds.value().start), "1600-01-01T12:00:00+09:19");
  EXPECT_EQ(format_rfc3339(row->bounds.value().end), "1750-01-01T12:00:00+09:19");
  EXPECT_EQ(row->elapsed, 1.0);
  EXPECT_EQ(row->detail, "Age 425.4 / 150.0");
}

TEST(LifeRow, RefusesABirthDateThatDoesNotRead) {
  // The text has the right shape but names no real day, and it gets the same error as a badly
  // formed one.
  EXPECT_EQ(life_row(born("1990-02-30"), kNow),
            std::unexpected(std::string{"life.birthDate must use YYYY-MM-DD"}));
}

TEST(LifeInterval, RunsFromNoonOfBirthToNoonOfTheExpectedEnd) {
  // Whole years move along the calendar first, and the fraction is then added as rounded days. For
  // 0.1 that is 36.52, so 37 days from May 10 to June 16. A February 29 birth ends on February 28
  // unless the final year is a leap year.
  const struct {
    date::year_month_day birth;
    double years;
    std::string_view end;
  } cases[] = {
      {ymd(1990, 5, 10), 84.0, "2074-05-10T12:00:00+09:00"},
      // 0.5 × 365.2425 = 182.62 days, rounded to 183.
      {ymd(1990, 5, 10), 81.5, "2071-11-09T12:00:00+09:00"},
      {ymd(1990, 5, 10), 0.1, "1990-06-16T12:00:00+09:00"},
      {ymd(2000, 2, 29), 79.0, "2079-02-28T12:00:00+09:00"},
      {ymd(2000, 2, 29), 84.0, "2084-02-29T12:00:00+09:00"},
  };
  for (const auto& c : cases) {
    const LocalInterval interval = life_interval(c.birth, c.years, zone("Asia/Tokyo"));
    EXPECT_EQ(format_rfc3339(interval.end), c.end) << c.birth << " " << c.years;
  }
  const LocalInterval berlin = life_interval(ymd(1990, 5, 10), 84.0, zone("Europe/Berlin"));
  EXPECT_EQ(format_rfc3339(berlin.start), "1990-05-10T12:00:00+02:00");
}

// The fraction is the days since the last birthday over the days from that birthday to the next.
// From January 15 to March 1, 2024 is 46 days, in a span of 366 because it holds February 29.
// Dates before the birth give 0.
TEST(AgeYears, AdvancesByWholeDates) {
  const struct {
    date::year_month_day birth;
    date::year_month_day today;
    double age;
  } cases[] = {
      {ymd(1990, 6, 15), ymd(1990, 6, 15), 0.0},
      {ymd(1990, 6, 15), ymd(1980, 1, 1), 0.0},
      {ymd(1990, 6, 15), ymd(2025, 6, 15), 35.0},
      {ymd(1990, 6, 15), ymd(2025, 6, 14), 34.0 + 364.0 / 365.0},
      {ymd(1990, 6, 15), ymd(2024, 6, 16), 34.0 + 1.0 / 365.0},
      {ymd(1990, 1, 15), ymd(2024, 3, 1), 34.0 + 46.0 / 366.0},
      // This year's birthday of a February 29 child is February 28.
      {ymd(2000, 2, 29), ymd(2023, 2, 28), 23.0},
      {ymd(2000, 2, 29), ymd(2023, 2, 27), 22.0 + 364.0 / 365.0},
      {ymd(2000, 2, 29), ymd(2024, 2, 29), 24.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(age_years(c.birth, c.today), c.age) << c.birth << " " << c.today;
  }
}

TEST(LifeDetail, RoundsTheStoredValueToOneDecimal) {
  EXPECT_EQ(life_detail(34.46, 84.0), "Age 34.5 / 84.0");
  EXPECT_EQ(life_detail(0.0, 79.0), "Age 0.0 / 79.0");
  EXPECT_EQ(life_detail(85.25, 84.0), "Age 85.2 / 84.0");  // an exact tie goes to even
  EXPECT_EQ(life_detail(0.35, 81.5), "Age 0.3 / 81.5");    // 0.35 is stored just below
  EXPECT_EQ(life_detail(99.96, 150.0), "Age 100.0 / 150.0");
}

TEST(LifeExpectancyPresets, StartWithAustraliaAndHoldTheDefault) {
  ASSERT_EQ(kLifeExpectancyPresets.size(), 10u);
  EXPECT_EQ(kLifeExpectancyPresets.front().country, "Australia");
  EXPECT_EQ(kLifeExpectancyPresets.back().country, "United States");
  EXPECT_EQ(kLifeExpectancyPresets.back().years, 79.0);
  const LifeSettings defaults;
  const auto japan =
      std::find_if(kLifeExpectancyPresets.begin(), kLifeExpectancyPresets.end(),
                   [&](const auto& preset) { return preset.country == defaults.country; });
  ASSERT_NE(japan, kLifeExpectancyPresets.end());
  // Country and years are separate defaults, so a change to one must be matched in the other or in
  // the table.
  EXPECT_EQ(japan->years, defaults.expectancyYears);
}

}  // namespace
}  // namespace glimra
