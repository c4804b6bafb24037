/*
 * Converts an event's times between wall clock and instant, and finds the zone that a TZID stands
 * for. An EventZone holds one of two pointers: both conversions use glimra's zone when it is set
 * and libical's otherwise. ZoneNames indexes the calendar's VTIMEZONEs when it is built, and find
 * then tries them before the named zones and keeps the answer. A zone found in the calendar
 * belongs to the parsed component, so it must not be used after that is freed.
 */
#include "event_zone.h"

#include <ctime>

#include "windows_zone_names.h"

namespace glimra {
namespace {

// The earliest and latest years whose wall times go through libical's zones: its arithmetic
// stays within them, and glimra's instants reach no further.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// Looks through every part of the zone, and one part that fails refuses the whole zone.
bool yearly_rules_only(icalcomponent* vtimezone) {
  for (icalcomponent* part = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
       part != nullptr; part = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
    for (icalproperty* rule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
         rule != nullptr; rule = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
      if (icalproperty_get_rrule(rule).freq != ICAL_YEARLY_RECURRENCE) return false;
    }
    // libical unfolds a zone from its first DTSTART on, year by year.
    icalproperty* start = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
    // A part that starts in year 1 would mean some two thousand years to unfold before reaching a
    // present date.
    if (start != nullptr && icalproperty_get_dtstart(start).year < 1600) return false;
    // Each RDATE adds to what must be unfolded; 1000 in one part still pass.
    if (icalcomponent_count_properties(part, ICAL_RDATE_PROPERTY) > 1000) return false;
  }
  return true;
}

}  // namespace

icaltimetype floating_time(date::local_seconds wall, bool is_date) {
  // floor goes to the earlier day, so times before 1970 keep a positive time of day: -3600 seconds
  // is day -1 at 23:00.
  const date::local_days day = date::floor<date::days>(wall);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss time{wall - day};
  // The null time has no zone and a zero time of day, so a date needs nothing more than its year,
  // month and day.
  icaltimetype result = icaltime_null_time();
  result.year = static_cast<int>(ymd.year());
  result.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  result.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  result.is_date = is_date ? 1 : 0;
  if (!is_date) {
    result.hour = static_cast<int>(time.hours().count());
    result.minute = static_cast<int>(time.minutes().count());
    result.second = static_cast<int>(time.seconds().count());
  }
  return result;
}

date::sys_seconds EventZone::to_instant(date::local_seconds wall) const {
  if (zone_ != nullptr) return zone_->to_sys(wall, date::choose::earliest);
  const icaltimetype tt = floating_time(wall, false);
  // Outside libical's years the wall time is taken as if it were UTC; to_local does the same in
  // the other direction.
  if (tt.year < kFirstYear || tt.year > kLastYear) {
    return date::sys_seconds{wall.time_since_epoch()};
  }
  return date::sys_seconds{std::chrono::seconds{icaltime_as_timet_with_zone(tt, ical_zone_)}};
}

date::local_seconds EventZone::to_local(date::sys_seconds instant) const {
  if (zone_ != nullptr) return zone_->to_local(instant);
  const date::year_month_day ymd{date::floor<date::days>(instant)};
  if (ymd.year() < date::year{kFirstYear} || ymd.year() > date::year{kLastYear}) {
    return date::local_seconds{instant.time_since_epoch()};
  }
  // The 0 says that this is not a date alone, so the time of day is kept.
  const icaltimetype tt = icaltime_from_timet_with_zone(
      static_cast<time_t>(instant.time_since_epoch().count()), 0, ical_zone_);
  const date::local_days day{date::year{tt.year} / tt.month / tt.day};
  return day + std::chrono::hours{tt.hour} + std::chrono::minutes{tt.minute} +
         std::chrono::seconds{tt.second};
}

ZoneNames::ZoneNames(icalcomponent* calendar) : calendar_(calendar) {
  for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
       zone != nullptr;
       zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
    icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
    const char* name = id == nullptr ? nullptr : icalproperty_get_tzid(id);
    // try_emplace keeps the first of several VTIMEZONEs with the same TZID.
    if (name != nullptr) own_zones_.try_emplace(name, zone);
  }
}

std::optional<EventZone> ZoneNames::find(const char* tzid) {
  if (tzid == nullptr || *tzid == '\0') return std::nullopt;
  // Names that led to no zone are remembered too, so a hit here can still return nothing.
  if (const auto known = found_.find(std::string_view{tzid}); known != found_.end()) {
    return known->second;
  }
  std::optional<EventZone> zone;
  const auto own = own_zones_.find(std::string_view{tzid});
  // A VTIMEZONE refused here leaves `zone` empty, and the same name then goes on to the lookups
  // below.
  if (own != own_zones_.end() && yearly_rules_only(own->second)) {
    if (icaltimezone* own_zone = icalcomponent_get_timezone(calendar_, tzid)) zone = EventZone{own_zone};
  }
  if (!zone) {
    if (const TimeZone* named = find_time_zone(tzid)) zone = EventZone{named};
  }
  if (!zone) {
    // A name such as "Pacific Standard Time" is not an IANA name, so it is translated first and
    // the result looked up like any other.
    if (const auto iana = iana_zone_of_windows_name(tzid)) {
      if (const TimeZone* named = find_time_zone(*iana)) zone = EventZone{named};
    }
  }
  found_.emplace(tzid, zone);
  return zone;
}

}  // namespace glimra
