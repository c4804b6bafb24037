/*
 * Works out the life progress row: a span from the birth date to the end of the expectancy, noon
 * to noon in the zone of `now`, and the age shown beside it. life_row chooses between a
 * placeholder, an error text and the built row; life_interval and age_years both find birthdays
 * through birthday_in.
 */
#include "glimra/life.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "glimra/internal_failure.h"

namespace glimra {
namespace {

constexpr std::chrono::minutes kNoon{720};
constexpr double kDaysPerYear = 365.2425;

// Whole years of the expectancy, limited to 32 bits; not-a-number gives 0.
std::int64_t whole_years(double years) {
  if (std::isnan(years)) return 0;
  const double floored = std::floor(years);
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  // Clamped before the cast, because converting a double outside the target's range is undefined
  // behaviour.
  return static_cast<std::int64_t>(std::clamp(floored, lowest, highest));
}

date::year_month_day birthday_in(std::int64_t year, date::year_month_day birth) {
  if (year < static_cast<int>(date::year::min()) || year > static_cast<int>(date::year::max())) {
    internal_failure("valid year");
  }
  return clamped_date(date::year{static_cast<int>(year)}, birth.month(), birth.day());
}

}  // namespace

LocalInterval life_interval(date::year_month_day birth, double expectancy_years,
                            const TimeZone* zone) {
  const std::int64_t whole = whole_years(expectancy_years);
  const double rest = expectancy_years - static_cast<double>(whole);
  // An expectancy of 80.5 gives 80 whole years and a rest of 0.5, which is 182.6 days and rounds
  // to 183.
  const double extra_days = std::round(rest * kDaysPerYear);
  // Only an expectancy beyond 32 bits of years leaves a rest outside 0 to 1; validation keeps
  // the expectancy at 150 years or less.
  if (!(extra_days >= 0.0 && extra_days <= kDaysPerYear)) internal_failure("valid year");
  const std::int64_t end_year = std::int64_t{static_cast<int>(birth.year())} + whole;
  const date::year_month_day end_date =
      shift_days(birthday_in(end_year, birth), static_cast<int>(extra_days), "next date");
  return {resolve_wall_time(birth, kNoon, zone), resolve_wall_time(end_date, kNoon, zone)};
}

double age_years(date::year_month_day birth, date::year_month_day today) {
  if (today < birth) return 0.0;
  const int year = static_cast<int>(today.year());
  // Born 2000-06-15, on 2024-03-15: this year's birthday is still to come, so `last` is 2023-06-15
  // and `next` 2024-06-15. That makes 23 full years plus 274 of 366 days, about 23.75.
  const int before_birthday = today < birthday_in(year, birth) ? 1 : 0;
  const date::year_month_day last = birthday_in(year - before_birthday, birth);
  const date::year_month_day next = birthday_in(year - before_birthday + 1, birth);
  const int full_years = year - static_cast<int>(birth.year()) - before_birthday;
  const auto since_last = (date::sys_days{today} - date::sys_days{last}).count();
  // Dividing by the real length of the current year of life lets the fraction reach a whole year
  // just on the next birthday, leap year or not.
  const auto year_length = (date::sys_days{next} - date::sys_days{last}).count();
  return full_years + static_cast<double>(since_last) / static_cast<double>(year_length);
}

std::string life_detail(double age, double expectancy_years) {
  // fmt rounds correctly from the stored double: an exact tie goes to the even digit.
  return fmt::format("Age {:.1f} / {:.1f}", age, expectancy_years);
}

std::expected<ProgressRow, std::string> life_row(const LifeSettings& life, const ZonedTime& now) {
  // A missing birth date is not an error and gives a placeholder row; one that cannot be parsed is
  // returned as an error text.
  if (!life.birthDate) {
    ProgressRow row;
    row.period = Period::Life;
    row.title = "Life";
    row.detail = "Not configured";
    return row;
  }
  const auto birth = parse_birth_date(*life.birthDate);
  if (!birth) return std::unexpected(std::string{"life.birthDate must use YYYY-MM-DD"});

  const LocalInterval interval = life_interval(*birth, life.expectancyYears, now.get_time_zone());
  const double age = age_years(*birth, local_date(now));
  return build_row(Period::Life, "Life", life_detail(age, life.expectancyYears), interval.start,
                   interval.end, now.get_sys_time(), std::nullopt);
}

}  // namespace glimra
