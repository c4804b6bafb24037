#pragma once

// One row of the progress snapshot: how far one period has run at one moment. Its bounds and
// dates stay typed; text is made only where a row is shown or written out.

#include <optional>
#include <string>

#include <date/date.h>

#include "glimra/calendar.h"
#include "glimra/local_time.h"
#include "glimra/settings.h"

namespace glimra {

// The first and last day of a quarter, as its detail names them ("Apr 1 – Jun 30").
struct QuarterDays {
  date::year_month_day first;
  date::year_month_day last;
  bool operator==(const QuarterDays&) const = default;
};

struct ProgressRow {
  Period period = Period::Day;
  std::string title;
  std::optional<std::string> detail = std::nullopt;  // quarter and life rows only
  double elapsed = 0.0;                              // 0 to 1
  double remainingSeconds = 0.0;                     // never negative
  double onePercentSeconds = 0.0;
  std::optional<double> marker = std::nullopt;  // the birthday inside the year row, 0 to 1
  // Absent only in a life row without a birth date.
  std::optional<LocalInterval> bounds = std::nullopt;
  std::optional<QuarterDays> quarter = std::nullopt;  // quarter rows only
  bool operator==(const ProgressRow&) const = default;
};

// A filled row for the interval from `start` to `end` at `now`; lengths on whole milliseconds.
ProgressRow build_row(Period period, std::string title, std::optional<std::string> detail,
                      const ZonedMillis& start, const ZonedMillis& end, Instant now,
                      std::optional<double> marker);

// The seconds left of the interval from `start` to `end` at `now`, as a row counts them: the
// share not yet elapsed (on whole milliseconds) of its length; never negative.
double remaining_seconds(MillisInstant start, MillisInstant end, Instant now);

// The life row without a birth date: no interval to show, only its "Not configured" detail.
inline bool is_unconfigured_life(const ProgressRow& row) {
  return row.period == Period::Life && !row.bounds;
}

// "Apr 1": a quarter's first or last day as its detail and the main view write it.
std::string quarter_day_text(date::year_month_day day);

}  // namespace glimra
