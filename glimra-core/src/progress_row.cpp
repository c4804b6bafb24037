#include "glimra/progress_row.h"

#include "glimra/time_text.h"

namespace glimra {

ProgressRow build_row(Period period, std::string title, std::optional<std::string> detail,
                      const ZonedMillis& start, const ZonedMillis& end, Instant now,
                      std::optional<double> marker) {
  const MillisInstant from = start.get_sys_time();
  const MillisInstant to = end.get_sys_time();
  const double length = static_cast<double>((to - from).count()) / 1000;
  const double elapsed = elapsed_fraction(now, from, to);
  const double remaining = (1 - elapsed) * length;
  return ProgressRow{
      .period = period,
      .title = std::move(title),
      .detail = std::move(detail),
      .elapsed = elapsed,
      .remainingSeconds = remaining > 0 ? remaining : 0.0,
      .onePercentSeconds = length / 100,
      .marker = marker,
      .bounds = LocalInterval{start, end},
  };
}

std::string quarter_day_text(date::year_month_day day) { return format_date(day, "%b %-d"); }

}  // namespace glimra
