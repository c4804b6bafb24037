#pragma once

// The zone an event's times are written in: one of glimra's own zones (the user's, UTC, or one
// named by IANA or Windows name) or the VTIMEZONE the calendar carries.

#include <optional>
#include <string_view>

#include <libical/ical.h>

#include "glimra/local_time.h"

namespace glimra {

class EventZone {
 public:
  explicit EventZone(const TimeZone* zone) : zone_(zone) {}
  explicit EventZone(icaltimezone* zone) : ical_zone_(zone) {}

  // A wall time in a gap is read with the offset before it; a repeated one as its first time.
  date::sys_seconds to_instant(date::local_seconds wall) const;
  date::local_seconds to_local(date::sys_seconds instant) const;

 private:
  const TimeZone* zone_ = nullptr;
  icaltimezone* ical_zone_ = nullptr;
};

// A wall time as libical's time without a zone (a date alone when `is_date`).
icaltimetype floating_time(date::local_seconds wall, bool is_date);

// The zone a TZID names: the calendar's own VTIMEZONE of that name, else the IANA zone of that
// name, else the zone of Outlook's Windows name; nothing when none of them is. A VTIMEZONE with
// rules that would take long to unfold (anything but yearly) counts as absent.
std::optional<EventZone> zone_named(icalcomponent* calendar, const char* tzid);

}  // namespace glimra
