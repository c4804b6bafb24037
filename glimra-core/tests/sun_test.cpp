#include "glimra/sun.h"

#include <gtest/gtest.h>

#include "glimra/calendar.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::ymd;
using testing::zone;

// The waking day of `day` from 00:00 to 23:59 in the zone.
LocalInterval whole_day(const char* zone_name, date::year_month_day day) {
  return {resolve_wall_time(day, 0min, zone(zone_name)),
          resolve_wall_time(day, 1439min, zone(zone_name))};
}

double minutes_apart(const ZonedMillis& computed, std::string_view published) {
  const auto expected = parse_rfc3339(published);
  EXPECT_TRUE(expected) << published;
  const auto difference = computed.get_sys_time() - *expected;
  return std::abs(std::chrono::duration<double, std::ratio<60>>(difference).count());
}

TEST(SolarEventHours, MatchesTheAlmanacsWorkedExample) {
  // Wayne, New Jersey, on 25 June 1990: sunrise at 9.441 hours UT (5:26 in the morning, EDT).
  const auto hours = solar_event_hours(176, 40.9, -74.3, true);
  ASSERT_TRUE(hours);
  EXPECT_NEAR(*hours, 9.441, 0.01);
}

TEST(SunTimes, AgreeWithPublishedTimesWithinTwoMinutes) {
  const struct {
    const char* zone;
    date::year_month_day day;
    double latitude;
    double longitude;
    std::string_view sunrise;
    std::string_view sunset;
  } cases[] = {
      {"America/New_York", ymd(2024, 6, 20), 40.7128, -74.0060, "2024-06-20T05:25:00-04:00",
       "2024-06-20T20:31:00-04:00"},
      {"Europe/London", ymd(2024, 12, 21), 51.5074, -0.1278, "2024-12-21T08:03:00+00:00",
       "2024-12-21T15:53:00+00:00"},
      {"Asia/Tokyo", ymd(2024, 3, 20), 35.6895, 139.6917, "2024-03-20T05:45:00+09:00",
       "2024-03-20T17:53:00+09:00"},
  };
  for (const auto& c : cases) {
    const LocalInterval day = whole_day(c.zone, c.day);
    const auto sun = sun_times(day.start, day.end, c.latitude, c.longitude);
    ASSERT_TRUE(sun) << c.zone;
    EXPECT_LE(minutes_apart(sun->sunrise, c.sunrise), 2.0) << format_rfc3339(sun->sunrise);
    EXPECT_LE(minutes_apart(sun->sunset, c.sunset), 2.0) << format_rfc3339(sun->sunset);
  }
}

TEST(SunTimes, NoneInPolarDayOrPolarNight) {
  for (const auto day : {ymd(2025, 6, 21), ymd(2025, 12, 21)}) {
    const LocalInterval waking = whole_day("Europe/Oslo", day);
    EXPECT_FALSE(sun_times(waking.start, waking.end, 78.0, 15.6)) << day;
    const int n = static_cast<int>(
        (date::sys_days{day} - date::sys_days{day.year() / date::January / 1}).count() + 1);
    EXPECT_FALSE(solar_event_hours(n, 78.0, 15.6, true));
    EXPECT_FALSE(solar_event_hours(n, -78.0, 15.6, false));
  }
  EXPECT_FALSE(solar_event_hours(172, 90.0, 0.0, true));
}

TEST(SolarEventInstant, PlacesTheUtcHourOnTheAskedLocalDate) {
  const struct {
    const char* zone;
    double latitude;
    double longitude;
  } places[] = {
      {"Asia/Tokyo", 35.6895, 139.6917},      // sunrise late on the previous UTC day
      {"Pacific/Kiritimati", 1.87, -157.4},   // UTC+14 on the far side of the date line
      {"Pacific/Pago_Pago", -14.28, -170.7},  // UTC-11: sunset early on the next UTC day
      {"Asia/Shanghai", 39.47, 75.99},        // Kashgar on Beijing time, two hours off its sun
  };
  const date::year_month_day day = ymd(2025, 6, 1);
  for (const auto& place : places) {
    const LocalInterval waking = whole_day(place.zone, day);
    const auto sun = sun_times(waking.start, waking.end, place.latitude, place.longitude);
    ASSERT_TRUE(sun) << place.zone;
    EXPECT_EQ(local_date(sun->sunrise), day) << place.zone;
    EXPECT_EQ(local_date(sun->sunset), day) << place.zone;
    EXPECT_LT(sun->sunrise.get_sys_time(), sun->sunset.get_sys_time()) << place.zone;
  }
  // 20:30 UTC of June 1 is already June 2 in Tokyo: the event is 20:30 UTC of May 31.
  EXPECT_EQ(format_rfc3339(*solar_event_instant(day, 20.5, zone("Asia/Tokyo"))),
            "2025-06-01T05:30:00+09:00");
  EXPECT_EQ(local_date(*solar_event_instant(day, 5.5, zone("Pacific/Pago_Pago"))), day);
}

TEST(SolarEventInstant, NoneOnADateTheZoneSkipped) {
  EXPECT_FALSE(solar_event_instant(ymd(2011, 12, 30), 17.0, zone("Pacific/Apia")));
}

ZonedMillis berlin(std::string_view rfc3339) {
  return ZonedMillis{zone("Europe/Berlin"),
                     date::floor<std::chrono::milliseconds>(*parse_rfc3339(rfc3339))};
}

TEST(SunTimes, TakesTheDateWhoseDaylightFillsMoreOfTheWakingDay) {
  const struct {
    std::string_view start;
    std::string_view end;
    date::year_month_day sun_date;
  } cases[] = {
      // Tomorrow's sunrise comes after 01:00, so only today's daylight overlaps.
      {"2025-06-10T07:00:00+02:00", "2025-06-11T01:00:00+02:00", ymd(2025, 6, 10)},
      // Ends at midnight: both candidates are today.
      {"2025-06-10T08:00:00+02:00", "2025-06-11T00:00:00+02:00", ymd(2025, 6, 10)},
      // Today's afternoon outweighs tomorrow's early morning.
      {"2025-06-10T12:00:00+02:00", "2025-06-11T06:00:00+02:00", ymd(2025, 6, 10)},
      // Night work until 10:00: only tomorrow's morning is inside.
      {"2025-06-10T22:00:00+02:00", "2025-06-11T10:00:00+02:00", ymd(2025, 6, 11)},
      // No daylight at all inside: the tie goes to the later date.
      {"2025-12-10T22:00:00+01:00", "2025-12-11T04:00:00+01:00", ymd(2025, 12, 11)},
  };
  for (const auto& c : cases) {
    const auto sun = sun_times(berlin(c.start), berlin(c.end), 52.52, 13.405);
    ASSERT_TRUE(sun) << c.start;
    EXPECT_EQ(local_date(sun->sunrise), c.sun_date) << c.start;
    EXPECT_EQ(local_date(sun->sunset), c.sun_date) << c.start;
  }
}

}  // namespace
}  // namespace glimra
