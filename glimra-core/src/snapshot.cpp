/*
 * Turns the settings and one zoned "now" into a progress snapshot: a row for each visible period,
 * plus the sun's times when they are wanted and known. compute_snapshot validates first, then
 * parses the waking hours, and builds the Today that the calendar rows share. The week, month,
 * quarter and year rows work out local dates, turn them into midnights of the zone and hand both
 * ends to build_row. Wrong settings come back as error text, while a date that could not be built
 * goes to internal_failure.
 */
#include "glimra/snapshot.h"

#include <date/iso_week.h>
#include <fmt/format.h>

#include "glimra/calendar.h"
#include "glimra/internal_failure.h"
#include "glimra/life.h"
#include "glimra/sun.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using std::chrono::minutes;

constexpr minutes kMidnight{0};
constexpr minutes kNoon{720};
constexpr std::string_view kEnDashBetweenSpaces = " \xE2\x80\x93 ";  // " – "

// What every row starts from: "now", its zone and its local date.
struct Today {
  // A reference, not a copy: a Today must not outlive the time it was made from. compute_snapshot
  // keeps both within one call.
  const ZonedTime& now;
  const TimeZone* zone;
  date::year_month_day date;
};

// Midnight is looked up in the zone because a clock change can skip or repeat 00:00. Two
// neighbouring midnights may therefore be 23 or 25 hours apart, and periods must not be measured
// in multiples of 24 hours.
ZonedMillis midnight(date::year_month_day day, const TimeZone* zone) {
  return resolve_wall_time(day, kMidnight, zone);
}

// `end` is the first date after the period, not its last day, so the row runs up to the midnight
// where the next period begins.
ProgressRow row_between(Period period, std::string title, std::optional<std::string> detail,
                        date::year_month_day first, date::year_month_day end, const Today& today) {
  return build_row(period, std::move(title), std::move(detail), midnight(first, today.zone),
                   midnight(end, today.zone), today.now.get_sys_time(), std::nullopt);
}

// Measures the waking interval, where the calendar rows run from midnight to midnight.
ProgressRow day_row(const LocalInterval& waking, const Today& today) {
  return build_row(Period::Day, "Day", std::nullopt, waking.start, waking.end,
                   today.now.get_sys_time(), std::nullopt);
}

ProgressRow week_row(WeekStart starts_on, const Today& today) {
  const date::weekday first_weekday = starts_on == WeekStart::Monday ? date::Monday : date::Sunday;
  // Subtracting weekdays counts modulo 7, so the result is 0 to 6 and never negative: with weeks
  // from Monday, a Wednesday gives 2 and a Sunday gives 6.
  const auto days_into_week = (date::weekday{date::sys_days{today.date}} - first_weekday).count();
  const date::year_month_day first =
      shift_days(today.date, -static_cast<int>(days_into_week), "previous date");
  const date::year_month_day end = shift_days(first, 7, "next date");
  // The number is that of today's date, not of the week's first day. With weeks from Sunday it can
  // thus change in midweek, from 53 on December 31 to 1 on January 1.
  return row_between(Period::Week, fmt::format("Week {}", week_number(today.date, starts_on)),
                     std::nullopt, first, end, today);
}

ProgressRow month_row(const Today& today) {
  const date::year_month_day first{today.date.year(), today.date.month(), date::day{1}};
  return row_between(Period::Month, format_local(today.now, "%B"), std::nullopt, first,
                     add_months(first, 1), today);
}

ProgressRow quarter_row(QuarterCycle cycle, const Today& today) {
  const bool fiscal = cycle == QuarterCycle::JapanFiscal;
  const int month = static_cast<int>(static_cast<unsigned>(today.date.month()));
  // Months since the start of the (fiscal) year; the Japanese fiscal year starts in April.
  const int into_year = (month - (fiscal ? 4 : 1) + 12) % 12;
  // February in the fiscal cycle: (2 - 4 + 12) % 12 = 10, so the quarter is 10 / 3 + 1 = 4 and 10
  // % 3 = 1 month of it has passed, which puts its start at January 1. In the calendar cycle
  // February gives 1, hence quarter 1 with the same start.
  const int number = into_year / 3 + 1;
  const int into_quarter = into_year % 3;

  const date::year_month_day month_start{today.date.year(), today.date.month(), date::day{1}};
  // Months are counted from day 1, which exists in every month; counting from today's date could
  // ask for a day 31 in a shorter month.
  const date::year_month_day first = add_months(month_start, -into_quarter);
  const date::year_month_day next_first = add_months(first, 3);
  // The last day is the date before the next quarter's first. Going back 86,400 seconds from the
  // end instead would name the day before it whenever the last day is only 23 hours long (Europe
  // moved its clocks on March 31 in 2024, and will again in 2030).
  const QuarterDays days{first, shift_days(next_first, -1, "previous date")};
  std::string detail = quarter_day_text(days.first);
  detail += kEnDashBetweenSpaces;
  detail += quarter_day_text(days.last);

  ProgressRow row =
      row_between(Period::Quarter, fmt::format("{} Q{}", fiscal ? "Fiscal" : "Quarter", number),
                  std::move(detail), first, next_first, today);
  row.quarter = days;
  return row;
}

ProgressRow year_row(const LifeSettings& life, const Today& today) {
  const date::year_month_day first{today.date.year(), date::January, date::day{1}};
  // January 1 exists in every year, so this fails only when the year itself is outside the range
  // the date library holds.
  if (!first.ok()) internal_failure("valid year");
  const date::year_month_day next{today.date.year() + date::years{1}, date::January, date::day{1}};
  if (!next.ok()) internal_failure("valid next year");
  const ZonedMillis start = midnight(first, today.zone);
  const ZonedMillis end = midnight(next, today.zone);

  // The birthday of this year at noon; a birth date that does not read simply has no marker here.
  std::optional<double> marker;
  if (const auto birth = life.birthDate ? parse_birth_date(*life.birthDate) : std::nullopt) {
    // A birth date of February 29 has no counterpart in most years, so the day goes through
    // clamped_date instead of being joined to the year directly.
    const date::year_month_day birthday =
        clamped_date(today.date.year(), birth->month(), birth->day());
    const ZonedMillis at_noon = resolve_wall_time(birthday, kNoon, today.zone);
    marker = elapsed_fraction(at_noon.get_sys_time(), start.get_sys_time(), end.get_sys_time());
  }
  return build_row(Period::Year, fmt::format("Year {}", static_cast<int>(today.date.year())),
                   std::nullopt, start, end, today.now.get_sys_time(), marker);
}

std::optional<SunTimes> sun_of(const SolarSettings& solar, const LocalInterval& waking) {
  if (!solar.enabled || !solar.latitude || !solar.longitude) return std::nullopt;
  // The events are not cut to the waking interval, so an instant given to elapsed_fraction below
  // may lie before day_start or after day_end.
  const auto events = sun_times(waking.start, waking.end, *solar.latitude, *solar.longitude);
  if (!events) return std::nullopt;
  const MillisInstant day_start = waking.start.get_sys_time();
  const MillisInstant day_end = waking.end.get_sys_time();
  return SunTimes{
      events->sunrise,
      events->sunset,
      elapsed_fraction(events->sunrise.get_sys_time(), day_start, day_end),
      elapsed_fraction(events->sunset.get_sys_time(), day_start, day_end),
  };
}

}  // namespace

// From Monday, weeks follow ISO 8601, where the first days of January can belong to the last week
// of the year before: January 1, 2021 is in week 53. From Sunday, week 1 is the week holding
// January 1, however short its part in the new year.
unsigned week_number(date::year_month_day day, WeekStart starts_on) {
  const date::sys_days day_number{day};
  if (starts_on == WeekStart::Monday) {
    return static_cast<unsigned>(iso_week::year_weeknum_weekday{day_number}.weeknum());
  }
  const date::year_month_day new_year{day.year(), date::January, date::day{1}};
  if (!new_year.ok()) internal_failure("valid first day of year");
  const date::sys_days new_year_day{new_year};
  // In 2025 January 1 is a Wednesday, so counting starts at Sunday, December 29. January 4 is 6
  // days on, 6 / 7 + 1 = week 1; January 5 is 7 days on and opens week 2.
  const date::sys_days sunday_before = new_year_day - (date::weekday{new_year_day} - date::Sunday);
  return static_cast<unsigned>((day_number - sunday_before).count() / 7 + 1);
}

std::expected<ProgressSnapshot, std::string> compute_snapshot(const Settings& settings,
                                                              const ZonedTime& now) {
  if (auto valid = validate_settings(settings); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  const auto start_minutes = parse_wall_time(settings.day.start);
  if (!start_minutes) return std::unexpected(start_minutes.error());
  const auto end_minutes = parse_wall_time(settings.day.end);
  if (!end_minutes) return std::unexpected(end_minutes.error());

  const LocalInterval waking = waking_day(now, minutes{*start_minutes}, minutes{*end_minutes});
  const Today today{now, now.get_time_zone(), local_date(now)};

  ProgressSnapshot snapshot;
  snapshot.rows.reserve(settings.visible.size());
  // Rows keep the order of the settings' list, and this loop does not drop a period listed twice.
  for (const Period period : settings.visible) {
    switch (period) {
      case Period::Day: snapshot.rows.push_back(day_row(waking, today)); break;
      case Period::Week: snapshot.rows.push_back(week_row(settings.week.startsOn, today)); break;
      case Period::Month: snapshot.rows.push_back(month_row(today)); break;
      case Period::Quarter:
        snapshot.rows.push_back(quarter_row(settings.quarter.cycle, today));
        break;
      case Period::Year: snapshot.rows.push_back(year_row(settings.life, today)); break;
      case Period::Life: {
        // The one row here that can report an error; it gives up the whole snapshot, including the
        // rows already built.
        auto row = life_row(settings.life, now);
        if (!row) return std::unexpected(std::move(row.error()));
        snapshot.rows.push_back(std::move(*row));
        break;
      }
    }
  }
  // Uses the same waking interval as the day row, so the sun's fractions and that row share one
  // scale. Missing sun times are not an error.
  snapshot.sun = sun_of(settings.solar, waking);
  snapshot.generatedAt = now;
  return snapshot;
}

}  // namespace glimra
