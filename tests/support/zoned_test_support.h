#pragma once

// Local date-times for tests, each in an explicit zone, so that no test depends on the machine's
// zone or on TZ.

#include <stdexcept>
#include <string>
#include <string_view>

#include <date/tz.h>

#include "glimra/local_time.h"
#include "glimra/time_text.h"

namespace glimra::testing {

// The zone of the machine's zone folder; a test cannot go on without it.
inline const TimeZone* zone(std::string_view name) {
  const TimeZone* found = find_time_zone(name);
  if (!found) throw std::invalid_argument("no zone " + std::string{name});
  return found;
}

// The instant an RFC 3339 text names, carried in `zone_name`.
inline ZonedTime at(std::string_view zone_name, std::string_view rfc3339) {
  const auto instant = parse_rfc3339(rfc3339);
  if (!instant) throw std::invalid_argument(std::string{rfc3339});
  return ZonedTime{zone(zone_name), *instant};
}

inline date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year_month_day{date::year{y}, date::month{m}, date::day{d}};
}

}  // namespace glimra::testing
