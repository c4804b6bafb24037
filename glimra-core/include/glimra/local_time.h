#pragma once

// The local time zone and the two kinds of local date-time the time engine works with. The zone
// is always an explicit value carried by a zoned time, so that the engine and its tests can run
// in any zone without touching the process environment.

#include <chrono>
#include <optional>
#include <string_view>

#include <date/tz.h>

#include "glimra/time_zone.h"

namespace glimra {

// Nanoseconds counted in 128 bits. The clock's nanoseconds show in `generatedAt`, and "now" may
// be any moment the calendar can name (`status --at 0000-01-01`): 64 bits of nanoseconds reach
// only from 1677 to 2262. A comparison or difference with a millisecond instant of any year is
// exact in this unit.
__extension__ typedef __int128 WideNanosecondCount;
using WideNanoseconds = std::chrono::duration<WideNanosecondCount, std::nano>;

// A point on the time line at the clock's full precision: "now" and instants read from text.
using Instant = date::sys_time<WideNanoseconds>;
using ZonedTime = date::zoned_time<WideNanoseconds, const TimeZone*>;

// Computed moments (period bounds, sun times, calendar events): whole milliseconds, which reach
// every date the calendar can name in 64 bits.
using MillisInstant = date::sys_time<std::chrono::milliseconds>;
using ZonedMillis = date::zoned_time<std::chrono::milliseconds, const TimeZone*>;

// The zone a TZ value selects, read as the C library reads it: after an optional leading ":", a
// zone file (an absolute path, or an IANA name in the zone folder) when there is one, else a POSIX
// rule such as "UTC+3" or "EST5EDT,M3.2.0,M11.1.0"; when the value is absent or names no known
// zone, the system's zone, else UTC.
const TimeZone* choose_time_zone(std::optional<std::string_view> tz_value);

// The system's zone, as the C library finds it: the zone file /etc/localtime links to, else
// /etc/localtime itself when it is a copy of a zone file, else the zone /etc/timezone names (for
// a machine without /etc/localtime); nothing when none of them is.
const TimeZone* system_time_zone();

// The wall clock read once, in `zone`. The caller chooses the zone once (choose_time_zone with
// its TZ) and keeps it: the choice reads zone files, and a view that changed zone between two
// frames would jump.
ZonedTime local_now(const TimeZone* zone);

}  // namespace glimra
