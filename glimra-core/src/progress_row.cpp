/*
 * Turns an interval and the current instant into the figures of a progress row: build_row reduces
 * both zoned ends to system time and passes them to remaining_seconds, which scales the unelapsed
 * fraction by the length.
 */
#include "glimra/progress_row.h"

#include "glimra/time_text.h"

namespace glimra {

double remaining_seconds(MillisInstant start, MillisInstant end, Instant now) {
  const double length = static_cast<double>((end - start).count()) / 1000;
  const double remaining = (1 - elapsed_fraction(now, start, end)) * length;
  // Zero once the end has passed; a not-a-number result also fails the comparison and becomes 0.
  return remaining > 0 ? remaining : 0.0;
}

ProgressRow build_row(Period period, std::string title, std::optional<std::string> detail,
                      const ZonedMillis& start, const ZonedMillis& end, Instant now,
                      std::optional<double> marker) {
  // System time makes a 23-hour clock-change day count as 82800 seconds, so one percent is 828.
  const MillisInstant from = start.get_sys_time();
  const MillisInstant to = end.get_sys_time();
  const double length = static_cast<double>((to - from).count()) / 1000;
  return ProgressRow{
      .period = period,
      .title = std::move(title),
      .detail = std::move(detail),
      .elapsed = elapsed_fraction(now, from, to),
      .remainingSeconds = remaining_seconds(from, to, now),
      .onePercentSeconds = length / 100,
      .marker = marker,
      .bounds = LocalInterval{start, end},
  };
}

std::string quarter_day_text(date::year_month_day day) { return format_date(day, "%b %-d"); }

}  // namespace glimra
