#pragma once

// Sunrise and sunset after the sunrise/sunset algorithm of the Almanac for Computers (1990), with
// the sun's upper limb at the horizon after refraction (zenith 90.833 degrees). It is good to a
// minute or two, which is all a progress bar needs.

#include <optional>

#include <date/date.h>

#include "glimra/local_time.h"

namespace glimra {

struct SunEvents {
  ZonedMillis sunrise;
  ZonedMillis sunset;
};

// Hours after 00:00 UTC (0 up to 24) of the sunrise (`rising`) or sunset on day `day_of_year`
// (1 for January 1) at the place; nothing when the sun stays below or above the horizon.
std::optional<double> solar_event_hours(int day_of_year, double latitude, double longitude,
                                        bool rising);

// The instant `hours` after 00:00 UTC of `day`, moved by a whole day when needed so that it falls
// on `day` in `zone`; nothing when no such move lands there.
std::optional<ZonedMillis> solar_event_instant(date::year_month_day day, double hours,
                                               const TimeZone* zone);

// The sunrise and sunset of the date whose daylight overlaps the waking day most: the date of the
// day's start or the date just before its end, the later one on a tie. Nothing when neither date
// has both events.
std::optional<SunEvents> sun_times(const ZonedMillis& day_start, const ZonedMillis& day_end,
                                   double latitude, double longitude);

}  // namespace glimra
