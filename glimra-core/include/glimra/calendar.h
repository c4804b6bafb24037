#pragma once

// Calendar arithmetic of the time engine: wall-clock times placed on the time line, positions
// inside intervals, month arithmetic and the waking day. Everything is read in the zone that the
// given local date-times carry.

#include <chrono>
#include <string_view>

#include <date/date.h>

#include "glimra/local_time.h"

namespace glimra {

// A period on the time line, from `start` (inclusive) to `end` (exclusive), in local time.
struct LocalInterval {
  ZonedMillis start;
  ZonedMillis end;
  bool operator==(const LocalInterval&) const = default;
};

// The instant at which the wall clock of `zone` shows `day` at `time_of_day` (0 to 1439
// minutes). A time inside a spring-forward gap moves to the first minute after the gap that
// exists; a repeated time takes its first occurrence. When 181 minutes from the asked time all
// fall into a gap, the time 181 minutes later is read as UTC.
ZonedMillis resolve_wall_time(date::year_month_day day, std::chrono::minutes time_of_day,
                              const TimeZone* zone);

// The same to the second (0 to 86399 seconds): a time the clocks skip moves to the first minute
// after the gap that exists, its seconds dropped; a repeated time takes its first occurrence.
ZonedMillis resolve_wall_time_seconds(date::year_month_day day, std::chrono::seconds time_of_day,
                                      const TimeZone* zone);

// Position of `t` inside [start, end] on whole milliseconds, 0 to 1; 0 for an interval shorter
// than one millisecond.
double elapsed_fraction(Instant t, MillisInstant start, MillisInstant end);

// `day` in that year and month, lowered to the month's last day when the month is shorter.
date::year_month_day clamped_date(date::year year, date::month month, date::day day);

// The date `months` months later (earlier when negative), keeping the day where it exists.
date::year_month_day add_months(date::year_month_day day, int months);

// The calendar date `days` days later (earlier when negative). `failure` names the internal
// consistency failure when the result leaves the calendar's range.
date::year_month_day shift_days(date::year_month_day day, int days, std::string_view failure);

// The waking day that `now` belongs to, for a day from `start` to `end` on the wall clock. With an
// end at or before the start the waking day runs past midnight.
LocalInterval waking_day(const ZonedTime& now, std::chrono::minutes start,
                         std::chrono::minutes end);

// The local calendar date of an instant.
date::year_month_day local_date(const ZonedTime& time);
date::year_month_day local_date(const ZonedMillis& time);

}  // namespace glimra
