#include "glimra/calendar.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "glimra/internal_failure.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr minutes kMinutesPerDay{1440};

// How far resolve_wall_time walks through a gap, one minute at a time. Real gaps are an hour or
// less, except on the rare day a zone skips whole.
constexpr int kGapLookups = 181;

// The time from `from` to `to` in whole milliseconds, dropped toward zero. `from` is a whole
// millisecond, so only a negative difference can be rounded the wrong way by flooring `to`; the
// difference is taken in milliseconds because nanoseconds would overflow for far-away bounds.
milliseconds whole_milliseconds_between(MillisInstant from, Instant to) {
  const MillisInstant to_floor = date::floor<milliseconds>(to);
  milliseconds difference = to_floor - from;
  if (difference < milliseconds{0} && to != Instant{to_floor}) difference += milliseconds{1};
  return difference;
}

// The instant at which the wall clock of `zone` shows `wall`: the earlier one of a repeated
// time, nothing for a time the clocks skip.
std::optional<date::sys_seconds> place_wall_time(date::local_seconds wall, const TimeZone* zone) {
  const date::local_info info = zone->get_info(wall);
  const auto as_utc = [&](const date::sys_info& period) {
    return date::sys_seconds{wall.time_since_epoch() - period.offset};
  };
  switch (info.result) {
    case date::local_info::unique: return as_utc(info.first);
    case date::local_info::ambiguous: return std::min(as_utc(info.first), as_utc(info.second));
    default: return std::nullopt;
  }
}

}  // namespace

ZonedMillis resolve_wall_time(date::year_month_day day, minutes time_of_day, const TimeZone* zone) {
  if (time_of_day < minutes{0} || time_of_day >= kMinutesPerDay) {
    internal_failure("validated wall time");
  }
  date::local_seconds wall = date::local_days{day} + time_of_day;
  for (int lookup = 0; lookup < kGapLookups; ++lookup) {
    if (const auto placed = place_wall_time(wall, zone)) return ZonedMillis{zone, *placed};
    wall += minutes{1};
  }
  return ZonedMillis{zone, date::sys_seconds{wall.time_since_epoch()}};
}

ZonedMillis resolve_wall_time_seconds(date::year_month_day day, seconds time_of_day,
                                      const TimeZone* zone) {
  if (time_of_day < seconds{0} || time_of_day >= kMinutesPerDay) {
    internal_failure("validated wall time");
  }
  if (const auto placed = place_wall_time(date::local_days{day} + time_of_day, zone)) {
    return ZonedMillis{zone, *placed};
  }
  // Skipped by the clocks: the gap's first existing minute, whatever the seconds said.
  return resolve_wall_time(day, date::floor<minutes>(time_of_day), zone);
}

double elapsed_fraction(Instant t, MillisInstant start, MillisInstant end) {
  const milliseconds length = end - start;
  if (length < milliseconds{1}) return 0.0;
  const milliseconds elapsed = whole_milliseconds_between(start, t);
  const double fraction =
      static_cast<double>(elapsed.count()) / static_cast<double>(length.count());
  return std::clamp(fraction, 0.0, 1.0);
}

date::year_month_day clamped_date(date::year year, date::month month, date::day day) {
  if (!year.ok() || !month.ok() || day == date::day{0}) {
    internal_failure("month has at least one day");
  }
  const date::day last = date::year_month_day_last{year, date::month_day_last{month}}.day();
  return {year, month, std::min(day, last)};
}

date::year_month_day add_months(date::year_month_day day, int months) {
  const std::int64_t count = std::int64_t{static_cast<int>(day.year())} * 12 +
                             (static_cast<unsigned>(day.month()) - 1) + months;
  // Floor division: month counts before year 0 still land in months 1 to 12.
  const std::int64_t new_year = count >= 0 ? count / 12 : (count - 11) / 12;
  const std::int64_t new_month = count - new_year * 12 + 1;
  if (new_year < static_cast<int>(date::year::min()) ||
      new_year > static_cast<int>(date::year::max())) {
    internal_failure("valid month");
  }
  return clamped_date(date::year{static_cast<int>(new_year)},
                      date::month{static_cast<unsigned>(new_month)}, day.day());
}

date::year_month_day shift_days(date::year_month_day day, int days, std::string_view failure) {
  const date::year_month_day result{date::sys_days{day} + date::days{days}};
  if (!result.ok()) internal_failure(failure);
  return result;
}

date::year_month_day local_date(const ZonedTime& time) {
  return date::year_month_day{date::floor<date::days>(time.get_local_time())};
}

date::year_month_day local_date(const ZonedMillis& time) {
  return date::year_month_day{date::floor<date::days>(time.get_local_time())};
}

LocalInterval waking_day(const ZonedTime& now, minutes start, minutes end) {
  const TimeZone* zone = now.get_time_zone();
  const auto local = now.get_local_time();
  const date::local_days today_start = date::floor<date::days>(local);
  const date::year_month_day today{today_start};
  const auto now_minutes = date::floor<minutes>(local - today_start);

  if (start < end) {
    return {resolve_wall_time(today, start, zone), resolve_wall_time(today, end, zone)};
  }
  if (now_minutes < start) {
    return {resolve_wall_time(shift_days(today, -1, "previous date"), start, zone),
            resolve_wall_time(today, end, zone)};
  }
  return {resolve_wall_time(today, start, zone),
          resolve_wall_time(shift_days(today, 1, "next date"), end, zone)};
}

}  // namespace glimra
