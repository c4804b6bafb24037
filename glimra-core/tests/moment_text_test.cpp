#include "glimra/moment_text.h"

#include <gtest/gtest.h>

#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using testing::zone;

struct MomentCase {
  std::string_view zone_name;
  std::string_view text;
  std::string_view expected;  // the moment as RFC 3339 text in the zone
};

// "Today" for a time without a date.
constexpr std::string_view kClock = "2026-03-29T09:00:00Z";

std::string resolved(std::string_view zone_name, std::string_view text) {
  const auto moment = parse_moment_text(text);
  if (!moment) return "(not a moment)";
  return format_rfc3339(resolve_moment(*moment, zone(zone_name), *parse_rfc3339(kClock)));
}

TEST(MomentText, EachFormLandsOnItsMomentInTheZone) {
  const MomentCase cases[] = {
      // An RFC 3339 time keeps its instant, shown in the zone.
      {"Europe/Berlin", "2026-03-29T02:30:00+01:00", "2026-03-29T03:30:00+02:00"},
      {"Europe/Berlin", "2026-06-01T12:00:00.25Z", "2026-06-01T14:00:00.250+02:00"},
      {"Asia/Tokyo", "2026-06-01t12:00:00z", "2026-06-01T21:00:00+09:00"},
      // Local date and time, with "T", "t" or a space, with or without seconds.
      {"Europe/Berlin", "2026-06-01T14:30", "2026-06-01T14:30:00+02:00"},
      {"Europe/Berlin", "2026-06-01 14:30:15", "2026-06-01T14:30:15+02:00"},
      {"Europe/Berlin", "2026-06-01t00:00", "2026-06-01T00:00:00+02:00"},
      // A time of today: the date the clock shows in the zone, which differs across the world.
      {"Europe/Berlin", "14:30", "2026-03-29T14:30:00+02:00"},
      {"Europe/Berlin", "9:05", "2026-03-29T09:05:00+02:00"},
      {"Europe/Berlin", "2026-06-01 7:00:30", "2026-06-01T07:00:30+02:00"},
      {"Pacific/Kiritimati", "23:59:59", "2026-03-29T23:59:59+14:00"},
      {"Pacific/Pago_Pago", "00:00", "2026-03-28T00:00:00-11:00"},
      // A date alone is its first instant.
      {"Europe/Berlin", "2026-03-29", "2026-03-29T00:00:00+01:00"},
      // Skipped by the clocks: the first minute after the gap; repeated: the earlier reading.
      {"Europe/Berlin", "2026-03-29T02:30", "2026-03-29T03:00:00+02:00"},
      {"Europe/Berlin", "2026-03-29 02:59:59", "2026-03-29T03:00:00+02:00"},
      {"Europe/Berlin", "2026-10-25T02:30:10", "2026-10-25T02:30:10+02:00"},
      {"America/New_York", "2026-03-08T02:15", "2026-03-08T03:00:00-04:00"},
      {"America/New_York", "2026-11-01T01:45", "2026-11-01T01:45:00-04:00"},
      // A zone whose clocks skip midnight itself: the day starts at 01:00.
      {"America/Santiago", "2026-09-06", "2026-09-06T01:00:00-03:00"},
      // The first and the last moment the calendar can name.
      {"UTC", "0000-01-01", "0000-01-01T00:00:00+00:00"},
      {"Europe/Berlin", "9999-12-31T23:59:59", "9999-12-31T23:59:59+01:00"},
      {"UTC", "9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolved(c.zone_name, c.text), c.expected) << c.zone_name << " " << c.text;
  }
}

TEST(MomentText, RefusesWhatIsNotAMoment) {
  for (const std::string_view text :
       {"", "now", "tomorrow", "14", ":05", "9:5", "123:05", "14:3", "14:30:5", "24:00", "14:60", "14:30:60",
        "14:30 ", " 14:30", "14:30Z", "14:30:00+01:00", "2026-02-29", "2026-13-01", "2026-3-29",
        "26-03-29", "2026-03-29T", "2026-03-29T14", "2026-03-29_14:30", "2026-03-29T14:30Z",
        "2026-03-29T14:30:00+1:00", "-001-01-01", "10000-01-01", "2026-03-29T14:30:00.Z"}) {
    EXPECT_FALSE(parse_moment_text(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace glimra
