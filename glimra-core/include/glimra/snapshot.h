#pragma once

// The progress snapshot: from the settings and one moment, how far the waking day, week, month,
// quarter, year and life have run, and where the sun rises and sets in the waking day. A pure
// function of its inputs, cheap enough to run on every frame of the interactive view.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "glimra/local_time.h"
#include "glimra/progress_row.h"
#include "glimra/settings.h"

namespace glimra {

struct SunTimes {
  ZonedMillis sunrise;
  ZonedMillis sunset;
  double sunriseFraction = 0.0;  // position inside the waking day, 0 to 1
  double sunsetFraction = 0.0;
  bool operator==(const SunTimes&) const = default;
};

struct ProgressSnapshot {
  ZonedTime generatedAt;          // "now", at the clock's full precision
  std::vector<ProgressRow> rows;  // one per entry of `visible`, in its order
  std::optional<SunTimes> sun;
  bool operator==(const ProgressSnapshot&) const = default;
};

// Week number of `day`: ISO 8601 with weeks from Monday; with weeks from Sunday, week 1 is the
// week that holds January 1 (the last days of a year may be in week 53 or 54).
unsigned week_number(date::year_month_day day, WeekStart starts_on);

// The snapshot for `now`, read in the zone that `now` carries. Fails with the validation message
// of the settings, or with the life row's message for an unreadable birth date.
std::expected<ProgressSnapshot, std::string> compute_snapshot(const Settings& settings,
                                                              const ZonedTime& now);

}  // namespace glimra
