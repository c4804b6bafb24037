#pragma once

// The progress snapshot: from the settings and one moment, how far the waking day, week, month,
// quarter, year and life have run, and where the sun rises and sets in the waking day. A pure
// function of its inputs, cheap enough to run on every frame of the interactive view.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "glimra/local_time.h"
#include "glimra/settings.h"

namespace glimra {

struct ProgressRow {
  Period period = Period::Day;
  std::string title;
  std::optional<std::string> detail;  // quarter and life rows only
  double elapsed = 0.0;               // 0 to 1
  double remainingSeconds = 0.0;      // never negative
  double onePercentSeconds = 0.0;
  std::optional<double> marker;  // the birthday inside the year row, 0 to 1
  std::string start;             // RFC 3339; empty in a life row without a birth date
  std::string end;               // exclusive; RFC 3339; empty like `start`
  bool operator==(const ProgressRow&) const = default;
};

struct SunTimes {
  std::string sunrise;           // RFC 3339
  std::string sunset;            // RFC 3339
  double sunriseFraction = 0.0;  // position inside the waking day, 0 to 1
  double sunsetFraction = 0.0;
  bool operator==(const SunTimes&) const = default;
};

struct ProgressSnapshot {
  std::string generatedAt;        // "now", RFC 3339 with the clock's fraction
  std::vector<ProgressRow> rows;  // one per entry of `visible`, in its order
  std::optional<SunTimes> sun;
  bool operator==(const ProgressSnapshot&) const = default;
};

// A filled row for the interval from `start` to `end` at `now`; lengths on whole milliseconds.
ProgressRow build_row(Period period, std::string title, std::optional<std::string> detail,
                      const ZonedMillis& start, const ZonedMillis& end, Instant now,
                      std::optional<double> marker);

// Week number of `day`: ISO 8601 with weeks from Monday; with weeks from Sunday, week 1 is the
// week that holds January 1 (the last days of a year may be in week 53 or 54).
unsigned week_number(date::year_month_day day, WeekStart starts_on);

// The snapshot for `now`, read in the zone that `now` carries. Fails with the validation message
// of the settings, or with the life row's message for an unreadable birth date.
std::expected<ProgressSnapshot, std::string> compute_snapshot(const Settings& settings,
                                                              const ZonedTime& now);

}  // namespace glimra
