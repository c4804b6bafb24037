#pragma once

// The life estimate: how much of an expected lifetime has passed, from the birth date to the day
// the configured life expectancy is reached, both at noon.

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include <date/date.h>

#include "glimra/calendar.h"
#include "glimra/progress_row.h"
#include "glimra/settings.h"

namespace glimra {

struct LifeExpectancyPreset {
  std::string_view country;
  double years;
};

// In the order in which the settings screen steps through them. Picking one sets
// `life.expectancyYears`; `life.country` only records the pick.
inline constexpr std::array<LifeExpectancyPreset, 10> kLifeExpectancyPresets{{
    {"Australia", 83.0},
    {"Canada", 82.0},
    {"France", 83.0},
    {"Germany", 81.0},
    {"Italy", 84.0},
    {"Japan", 84.0},
    {"Spain", 84.0},
    {"Switzerland", 84.0},
    {"United Kingdom", 81.0},
    {"United States", 79.0},
}};

// From the birth date at 12:00 to the date `expectancy_years` later at 12:00 (whole years on the
// birthday, the fraction as days of an average Gregorian year).
LocalInterval life_interval(date::year_month_day birth, double expectancy_years,
                            const TimeZone* zone);

// Age in years on `today`: whole years since the birth date plus the share of the current year
// of age, counted in whole dates. 0 before the birth date.
double age_years(date::year_month_day birth, date::year_month_day today);

// The detail text of the life row, "Age 34.5 / 84.0".
std::string life_detail(double age, double expectancy_years);

// The life row at `now`: "Not configured" without a birth date, an error for an unreadable one.
std::expected<ProgressRow, std::string> life_row(const LifeSettings& life, const ZonedTime& now);

}  // namespace glimra
