#include <gtest/gtest.h>

#include "glimra/local_time.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Wine reports the Windows zone of the TZ it was started with; the test runs with
// TZ=America/New_York, so the zone Windows reports must agree with the zone file of that name,
// read by the same engine, across both of the year's changes.
const TimeZone* windows_zone() {
  const TimeZone* zone = system_time_zone();
  if (zone == nullptr) throw std::runtime_error("no system zone");
  return zone;
}

TEST(WindowsZone, AgreesWithTheZoneFileAcrossTheYearsChanges) {
  const TimeZone* file_zone = find_time_zone("America/New_York");
  ASSERT_NE(file_zone, nullptr) << "the zone folder is read through Wine's Z: drive";
  const TimeZone* zone = windows_zone();
  for (const char* moment : {"2026-01-15T12:00:00Z", "2026-03-08T06:59:59Z", "2026-03-08T07:00:00Z",
                             "2026-07-01T00:00:00Z", "2026-11-01T05:59:59Z", "2026-11-01T06:00:00Z",
                             "2026-12-31T23:00:00Z"}) {
    const auto instant = date::floor<std::chrono::seconds>(*parse_rfc3339(moment));
    EXPECT_EQ(zone->get_info(instant).offset, file_zone->get_info(instant).offset) << moment;
    EXPECT_EQ(zone->get_info(instant).begin, file_zone->get_info(instant).begin) << moment;
  }
}

// The United States moved summer time in 2007: each year takes its own year's rules.
TEST(WindowsZone, EachYearKeepsItsOwnRules) {
  const TimeZone* file_zone = find_time_zone("America/New_York");
  ASSERT_NE(file_zone, nullptr);
  const TimeZone* zone = windows_zone();
  for (const char* moment : {"2006-03-20T12:00:00Z", "2006-04-02T06:59:59Z", "2006-04-02T07:00:00Z",
                             "2006-10-29T05:59:59Z", "2006-10-29T06:00:00Z", "2007-03-20T12:00:00Z",
                             "2007-11-01T12:00:00Z", "2006-12-31T23:59:59Z"}) {
    const auto instant = date::floor<std::chrono::seconds>(*parse_rfc3339(moment));
    EXPECT_EQ(zone->get_info(instant).offset, file_zone->get_info(instant).offset) << moment;
    EXPECT_EQ(zone->get_info(instant).begin, file_zone->get_info(instant).begin) << moment;
    EXPECT_EQ(zone->get_info(instant).end, file_zone->get_info(instant).end) << moment;
  }
}

TEST(WindowsZone, SkippedAndRepeatedHoursAsOnLinux) {
  const TimeZone* zone = windows_zone();
  const auto local = [](int month, int day, int hour, int minute) {
    return date::local_days{date::year{2026} / month / day} + hours{hour} + minutes{minute};
  };
  EXPECT_EQ(zone->get_info(local(3, 8, 2, 30)).result, date::local_info::nonexistent);
  EXPECT_EQ(zone->get_info(local(11, 1, 1, 30)).result, date::local_info::ambiguous);
  EXPECT_EQ(zone->get_info(local(6, 1, 12, 0)).result, date::local_info::unique);
}

TEST(WindowsZone, TzWithARuleWinsAndAnyOtherTzGivesTheSystemZone) {
  EXPECT_EQ(choose_time_zone("UTC-3")->name(), "UTC-3");
  EXPECT_EQ(choose_time_zone(":EST5EDT,M3.2.0,M11.1.0")->name(), "EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(choose_time_zone("Europe/Berlin"), windows_zone());
  EXPECT_EQ(choose_time_zone(std::nullopt), windows_zone());
}

}  // namespace
}  // namespace glimra
