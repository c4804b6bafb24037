#pragma once

// The zone an event's times are written in: one of glimra's own zones (the user's, UTC, or one
// named by IANA or Windows name) or the VTIMEZONE the calendar carries.

#include <map>
#include <optional>
#include <string>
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

// The zones a calendar's TZIDs name, each worked out once: the calendar's own VTIMEZONE of that
// name, else the IANA zone of that name, else the zone of Outlook's Windows name. A VTIMEZONE
// with rules that would take long to unfold (anything but yearly) counts as absent.
class ZoneNames {
 public:
  explicit ZoneNames(icalcomponent* calendar);

  // Nothing when the name is none of those.
  std::optional<EventZone> find(const char* tzid);

 private:
  icalcomponent* calendar_;
  std::map<std::string, icalcomponent*, std::less<>> own_zones_;
  std::map<std::string, std::optional<EventZone>, std::less<>> found_;
};

}  // namespace glimra
