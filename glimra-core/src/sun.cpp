/*
 * Finds sunrise and sunset for a place and picks the pair that belongs to a waking interval.
 * sun_times takes the one or two local dates the interval touches and asks events_on for each.
 * There solar_event_hours gives an hour of the day in UTC, without a date, and solar_event_instant
 * finds the UTC day that puts this hour on the wanted local date. If either event is missing, that
 * date has no pair. Nothing is kept between calls.
 */
#include "glimra/sun.h"

#include <algorithm>
#include <cmath>

#include "glimra/calendar.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
// cos(90.833 degrees): the sun's upper limb on the horizon, with refraction.
constexpr double kCosZenith = -0.014538080502496963;

double sin_degrees(double degrees) { return std::sin(degrees * kDegreesToRadians); }
double cos_degrees(double degrees) { return std::cos(degrees * kDegreesToRadians); }
double tan_degrees(double degrees) { return std::tan(degrees * kDegreesToRadians); }

// Floating-point remainder moved into [0, divisor).
double wrap(double value, double divisor) {
  // std::fmod keeps the sign of the value, so -30 with divisor 360 leaves -30, which is moved up
  // to 330.
  const double rest = std::fmod(value, divisor);
  return rest < 0.0 ? rest + divisor : rest;
}

// January 1 counts as 1; March 1 of a leap year is 31 + 29 + 1 = 61.
int day_of_year(date::year_month_day day) {
  const date::sys_days first{day.year() / date::January / 1};
  return static_cast<int>((date::sys_days{day} - first).count()) + 1;
}

std::optional<SunEvents> events_on(date::year_month_day day, double latitude, double longitude,
                                   const TimeZone* zone) {
  const int n = day_of_year(day);
  const auto rise_hours = solar_event_hours(n, latitude, longitude, true);
  const auto set_hours = solar_event_hours(n, latitude, longitude, false);
  if (!rise_hours || !set_hours) return std::nullopt;
  const auto sunrise = solar_event_instant(day, *rise_hours, zone);
  const auto sunset = solar_event_instant(day, *set_hours, zone);
  if (!sunrise || !sunset) return std::nullopt;
  return SunEvents{*sunrise, *sunset};
}

// Daylight inside the waking day, in whole milliseconds; 0 when they do not meet.
milliseconds overlap(const SunEvents& events, MillisInstant day_start, MillisInstant day_end) {
  const MillisInstant from = std::max(day_start, events.sunrise.get_sys_time());
  const MillisInstant to = std::min(day_end, events.sunset.get_sys_time());
  return std::max(to - from, milliseconds{0});
}

}  // namespace

// Angles are in degrees, with longitude positive to the east. The result is in hours of UTC, and
// nothing is returned when the sun does not cross the horizon that day.
std::optional<double> solar_event_hours(int day_of_year, double latitude, double longitude,
                                        bool rising) {
  const double lng_hour = longitude / 15;
  // A first guess of the event, 6:00 or 18:00 local mean time, as a fractional day in UTC. Day 100
  // at longitude 15, rising, gives 100 + (6 - 1) / 24, about 100.21.
  const double t = day_of_year + ((rising ? 6.0 : 18.0) - lng_hour) / 24;
  const double mean_anomaly = 0.9856 * t - 3.289;
  const double true_longitude = wrap(mean_anomaly + 1.916 * sin_degrees(mean_anomaly) +
                                         0.02 * sin_degrees(2 * mean_anomaly) + 282.634,
                                     360.0);
  double right_ascension = std::atan(0.91764 * tan_degrees(true_longitude)) * kRadiansToDegrees;
  const double sin_declination = 0.39782 * sin_degrees(true_longitude);
  const double cos_declination = std::cos(std::asin(sin_declination));
  // Above 1 the sun stays below the horizon all day, below -1 it stays above it; std::acos has no
  // answer for either.
  const double cos_hour_angle = (kCosZenith - sin_declination * sin_degrees(latitude)) /
                                (cos_degrees(latitude) * cos_declination);
  // Written so that not-a-number also means "no event".
  if (!(std::abs(cos_hour_angle) <= 1.0)) return std::nullopt;

  // std::atan answers only between -90 and 90, so the angle is moved into the quadrant of the true
  // longitude. For a longitude of 100 it gives about -79.1, and 90 - (-90) = 180 is added, making
  // 100.9.
  right_ascension = (std::floor(true_longitude / 90) * 90 - std::floor(right_ascension / 90) * 90) +
                    right_ascension;
  const double right_ascension_hours = right_ascension / 15;
  double hour_angle = std::acos(cos_hour_angle) * kRadiansToDegrees;
  // std::acos gives the angle after noon, 0 to 180; sunrise is its mirror image before noon.
  if (rising) hour_angle = 360 - hour_angle;
  const double hour_angle_hours = hour_angle / 15;

  const double local_mean_time =
      (-0.06571 * t) + (right_ascension_hours + hour_angle_hours) + (-6.622);
  const double universal_time = local_mean_time - lng_hour;
  return wrap(universal_time, 24.0);
}

std::optional<ZonedMillis> solar_event_instant(date::year_month_day day, double hours,
                                               const TimeZone* zone) {
  if (!std::isfinite(hours)) return std::nullopt;
  const MillisInstant midnight_utc{date::sys_days{day}};
  const MillisInstant event = midnight_utc + milliseconds{std::llround(hours * 3'600'000.0)};
  // In a zone far from UTC the event's UTC date differs from its local date.
  for (const int shift : {-1, 0, 1}) {
    // In Tokyo, nine hours ahead, a sunrise at 20.5 hours UTC is 05:30 on the following local
    // date, so the shift of -1 gives the one on `day`.
    const ZonedMillis candidate{zone, event + date::days{shift}};
    if (local_date(candidate) == day) return candidate;
  }
  // The three instants are 24 hours apart and can all miss a date that the zone skips or shortens.
  return std::nullopt;
}

std::optional<SunEvents> sun_times(const ZonedMillis& day_start, const ZonedMillis& day_end,
                                   double latitude, double longitude) {
  const TimeZone* zone = day_start.get_time_zone();
  const date::year_month_day first_date = local_date(day_start);
  // The end is exclusive: a waking day that ends at midnight must not count the next date, so the
  // last millisecond before it decides.
  const date::year_month_day second_date =
      local_date(ZonedMillis{zone, day_end.get_sys_time() - milliseconds{1}});

  const auto second = events_on(second_date, latitude, longitude, zone);
  if (first_date == second_date) return second;
  const auto first = events_on(first_date, latitude, longitude, zone);
  // With one pair missing the other is used, and with both missing the result is empty.
  if (!first || !second) return first ? first : second;

  const MillisInstant start = day_start.get_sys_time();
  const MillisInstant end = day_end.get_sys_time();
  // On a tie, also when neither daylight meets the interval, the later date wins.
  return overlap(*first, start, end) > overlap(*second, start, end) ? first : second;
}

}  // namespace glimra
