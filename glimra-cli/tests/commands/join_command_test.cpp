/*
 * Asks meeting_to_join for a link at moments through one morning of back-to-back meetings, the
 * middle one without a link. The list stays the same and only the clock moves, so each row shows
 * which meeting wins at that moment.
 */
#include "commands/join_command.h"

#include <gtest/gtest.h>

#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

const TimeZone* const kBerlin = glimra::testing::zone("Europe/Berlin");

Instant at(std::string_view rfc3339) { return *parse_rfc3339(rfc3339); }

// Passing std::nullopt as the link makes a meeting that takes up time but cannot be joined.
CalendarEvent meeting(std::string_view start, std::string_view end,
                      std::optional<std::string> link) {
  CalendarEvent event{.title = "Meeting",
                      .description = std::nullopt,
                      .editUrl = std::nullopt,
                      .start = ZonedMillis{kBerlin, *parse_rfc3339_millis(start)},
                      .end = ZonedMillis{kBerlin, *parse_rfc3339_millis(end)}};
  event.meeting_url = std::move(link);
  return event;
}

// The lead includes its limit and the end of a meeting does not: 08:50:00 is exactly ten minutes
// before 09:00 and joins, while at 11:00:00 the last meeting is over. At 09:50 the meeting in
// progress has no link, so the one at 10:00 is taken.
TEST(Join, TheMeetingInProgressElseOneStartingWithinTenMinutes) {
  const std::vector events{
      meeting("2026-12-14T09:00:00+01:00", "2026-12-14T09:30:00+01:00", "https://meet/standup"),
      meeting("2026-12-14T09:30:00+01:00", "2026-12-14T10:00:00+01:00", std::nullopt),
      meeting("2026-12-14T10:00:00+01:00", "2026-12-14T11:00:00+01:00", "https://meet/review"),
  };
  const struct {
    std::string_view at;
    std::optional<std::string> joined;
  } cases[] = {
      {.at = "2026-12-14T08:49:59+01:00", .joined = std::nullopt},
      {.at = "2026-12-14T08:50:00+01:00", .joined = "https://meet/standup"},
      {.at = "2026-12-14T09:29:59+01:00", .joined = "https://meet/standup"},
      // In progress without a link, and the next is 20 minutes away.
      {.at = "2026-12-14T09:40:00+01:00", .joined = std::nullopt},
      {.at = "2026-12-14T09:50:00+01:00", .joined = "https://meet/review"},
      {.at = "2026-12-14T10:59:00+01:00", .joined = "https://meet/review"},
      {.at = "2026-12-14T11:00:00+01:00", .joined = std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(meeting_to_join(events, at(c.at)), c.joined) << c.at;
}

}  // namespace
}  // namespace glimra
