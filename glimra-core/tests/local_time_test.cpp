/*
 * Checks how the text of TZ becomes a time zone, and that local_now keeps the zone it is handed.
 * choose_time_zone gets database names, file paths and POSIX rules, and the offsets it yields are
 * compared at given instants. Text it cannot use must lead to the system zone, which the tests
 * recognise by comparing pointers.
 */
#include "glimra/local_time.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "glimra/time_text.h"

namespace glimra {
namespace {

TEST(ChooseTimeZone, TakesTheZoneTzNames) {
  EXPECT_EQ(choose_time_zone("Asia/Tokyo")->name(), "Asia/Tokyo");
  EXPECT_EQ(choose_time_zone(":Australia/Lord_Howe")->name(), "Australia/Lord_Howe");
}

// How `date +%z` writes an offset.
std::string offset_text(std::chrono::seconds offset) {
  // The cast drops any odd seconds toward zero. The sign is then split off, so that -210 minutes
  // reads -0330 and the minutes carry no sign of their own.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(offset).count();
  const auto magnitude = minutes < 0 ? -minutes : minutes;
  return fmt::format("{}{:02}{:02}", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// TZ in all the forms the C library reads. Each expected offset is what
// `TZ=<tz> date -d <at> +%z` printed on a Debian 12 machine.
TEST(ChooseTimeZone, ReadsTzAsTheCLibraryDoes) {
  struct Case {
    std::string_view tz;
    std::string_view at;
    std::string_view offset;
  };
  // POSIX counts hours west of Greenwich, so UTC+3 means -0300. Pairs one second apart pin each
  // change: M3.2.0 is the second Sunday of March at 02:00 by default, and 02:00 at -0500 is 07:00Z
  // on March 9, 2025. A negative time reaches into the day before: M3.5.0/-2 is 22:00 on Saturday,
  // March 29, which at -0300 is 01:00Z on March 30.
  const Case cases[] = {
      {.tz = "Asia/Tokyo", .at = "2025-01-06T12:00:00Z", .offset = "+0900"},
      {.tz = ":/usr/share/zoneinfo/Asia/Tokyo", .at = "2025-01-06T12:00:00Z", .offset = "+0900"},
      {.tz = "/usr/share/zoneinfo/America/New_York", .at = "2025-01-06T12:00:00Z", .offset = "-0500"},
      {.tz = "/usr/share/zoneinfo/America/New_York", .at = "2025-07-06T12:00:00Z", .offset = "-0400"},
      {.tz = "UTC+3", .at = "2025-01-06T12:00:00Z", .offset = "-0300"},
      {.tz = ":UTC+3", .at = "2025-01-06T12:00:00Z", .offset = "-0300"},
      {.tz = "UTC-14", .at = "2025-01-06T12:00:00Z", .offset = "+1400"},
      {.tz = "<+0545>-5:45", .at = "2025-01-06T12:00:00Z", .offset = "+0545"},
      // Summer time starts and ends by the rule, at the exact second.
      {.tz = "EST5EDT,M3.2.0,M11.1.0", .at = "2025-03-09T06:59:59Z", .offset = "-0500"},
      {.tz = "EST5EDT,M3.2.0,M11.1.0", .at = "2025-03-09T07:00:00Z", .offset = "-0400"},
      {.tz = "EST5EDT,M3.2.0,M11.1.0", .at = "2025-11-02T05:59:59Z", .offset = "-0400"},
      {.tz = "EST5EDT,M3.2.0,M11.1.0", .at = "2025-11-02T06:00:00Z", .offset = "-0500"},
      {.tz = "CET-1CEST,M3.5.0,M10.5.0/3", .at = "2025-10-26T00:59:59Z", .offset = "+0200"},
      {.tz = "CET-1CEST,M3.5.0,M10.5.0/3", .at = "2025-10-26T01:00:00Z", .offset = "+0100"},
      {.tz = "NZST-12NZDT,M9.5.0,M4.1.0/3", .at = "2025-01-06T12:00:00Z", .offset = "+1300"},
      {.tz = "NZST-12NZDT,M9.5.0,M4.1.0/3", .at = "2025-07-06T12:00:00Z", .offset = "+1200"},
      {.tz = "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", .at = "2025-03-30T00:59:59Z", .offset = "-0300"},
      {.tz = "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", .at = "2025-03-30T01:00:00Z", .offset = "-0200"},
      // Daylight time without its rules takes the C library's default ones.
      {.tz = "AAA5BBB", .at = "2025-03-09T06:59:59Z", .offset = "-0500"},
      {.tz = "AAA5BBB", .at = "2025-03-09T07:00:00Z", .offset = "-0400"},
  };
  for (const Case& c : cases) {
    const TimeZone* zone = choose_time_zone(c.tz);
    ASSERT_NE(zone, nullptr) << c.tz;
    const auto at = parse_rfc3339(c.at);
    ASSERT_TRUE(at) << c.at;
    EXPECT_EQ(offset_text(zone->get_info(*at).offset), c.offset) << c.tz << " at " << c.at;
  }
  // The same rule must give the same pointer, not a new zone per call, because zones are compared
  // by address.
  EXPECT_EQ(choose_time_zone("UTC+3"), choose_time_zone("UTC+3"));
  EXPECT_EQ(choose_time_zone("UTC+3")->name(), "UTC+3");
}

TEST(ChooseTimeZone, FallsBackToTheSystemZone) {
  const TimeZone* system = choose_time_zone(std::nullopt);
  ASSERT_NE(system, nullptr);
  // Only one leading colon is dropped, and names must match in case. An empty text counts as no
  // choice, just like an absent one.
  for (std::string_view unknown : {"", ":", "Nowhere/Else", "asia/tokyo", "::Asia/Tokyo", "/nowhere/else"}) {
    EXPECT_EQ(choose_time_zone(unknown), system) << unknown;
  }
}

// The zone is the caller's choice, whatever TZ this process was started with.
TEST(LocalNow, CarriesTheZoneItIsGiven) {
  for (std::string_view tz : {"Asia/Tokyo", "UTC+3"}) {
    const TimeZone* zone = choose_time_zone(tz);
    EXPECT_EQ(local_now(zone).get_time_zone(), zone) << tz;
  }
}

}  // namespace
}  // namespace glimra
