#pragma once

// A moment named on the command line: an RFC 3339 time with its offset, or a local date, a local
// time of today, or both, read in the zone glimra uses. The text is read first, on its own, so
// that a bad one is refused before anything runs; it is placed on the time line once the zone
// and the clock are known.

#include <chrono>
#include <optional>
#include <string_view>
#include <variant>

#include <date/date.h>

#include "glimra/local_time.h"

namespace glimra {

// A wall-clock reading: a date (absent: today) and a time of day.
struct LocalMoment {
  std::optional<date::year_month_day> day;
  std::chrono::seconds time_of_day{0};  // 0 to 86399
  bool operator==(const LocalMoment&) const = default;
};

// An instant already on the time line (the text carried its offset), or a wall-clock reading.
using MomentText = std::variant<Instant, LocalMoment>;

// Reads "2026-03-29T02:30:00+01:00" (any RFC 3339 time), "2026-03-29T02:30" or "2026-03-29 02:30"
// with optional ":SS", "14:30" or "14:30:15" (or "9:05"), and "2026-03-29". Nothing for anything
// else, or for a date or time that does not exist.
std::optional<MomentText> parse_moment_text(std::string_view text);

// The moment in `zone`. A wall-clock reading without a date takes the date the clock shows in
// `zone` at `clock`; a date alone means its first instant. A time the clocks skip moves to the
// first minute after the gap that exists; a repeated time takes its first occurrence.
ZonedTime resolve_moment(const MomentText& moment, const TimeZone* zone, Instant clock);

}  // namespace glimra
