#pragma once

// Local date-times as text: a small strftime-style formatter with English names, and RFC 3339
// writing and reading. Nothing here goes through the C or C++ locale, so the texts are the same
// whatever the machine's language.

#include <optional>
#include <string>
#include <string_view>

#include "glimra/local_time.h"

namespace glimra {

// Formats the local reading of `time` with the directives glimra uses: %Y (four digits at least),
// %m, %d, %-d (no leading zero), %H, %M, %S, %A and %a (English weekday), %B and %b (English
// month) and %%. Any other character, and any other directive, is copied as it stands.
std::string format_local(const ZonedTime& time, std::string_view pattern);
std::string format_local(const ZonedMillis& time, std::string_view pattern);

// The same directives for a calendar date alone; its time of day reads as 00:00:00.
std::string format_date(date::year_month_day day, std::string_view pattern);

// "2025-01-06T14:05:09+01:00": the local date and time, a fraction of the second only when it is
// not zero (3, 6 or 9 digits, the fewest that hold it exactly), then the offset, "+00:00" for
// UTC. An offset with seconds (the local mean time of old dates) is rounded to the nearest minute.
std::string format_rfc3339(const ZonedTime& time);
std::string format_rfc3339(const ZonedMillis& time);

// Reads "YYYY-MM-DD", "T", "t" or a space, "HH:MM:SS", an optional "." with one or more digits,
// then "Z", "z" or "+HH:MM" / "-HH:MM", with nothing before or after, naming a date that exists.
// Digits past the ninth of the fraction are dropped. A leap second (second 60) reads as the last
// nanosecond of its minute, whatever its fraction: that keeps it after every earlier reading of
// the minute and before the next minute, which is the most a clock without leap seconds can say.
std::optional<Instant> parse_rfc3339(std::string_view text);

// The same text as an instant in whole milliseconds (a calendar's events): the fraction is cut to
// the millisecond, and a leap second reads as the last millisecond of its minute.
std::optional<MillisInstant> parse_rfc3339_millis(std::string_view text);

}  // namespace glimra
