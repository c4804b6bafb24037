/*
 * Renders the i3bar line for one fixed event at a series of moments before its start and compares
 * the whole JSON text. Each row supplies the clock and the display options; the event, the
 * settings and the snapshot are shared and stay unchanged. The event is handed over directly as
 * next_event, so the search for it plays no part here.
 */
#include "commands/i3bar_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

const TimeZone* const kBerlin = glimra::testing::zone("Europe/Berlin");

// The text must be well-formed, since the parse result is dereferenced unchecked. Its offset fixes
// the moment and the zone only the wall clock: 14:00:00+01:00 is 13:00 UTC.
ZonedMillis berlin(std::string_view rfc3339) {
  return ZonedMillis{kBerlin, *parse_rfc3339_millis(rfc3339)};
}

// Standup at 14:00, with the visible rows cut to none so that the line is the next event's.
TEST(I3barBlocks, TheNextEventShowsFromItsLeadAndIsUrgentInItsLastFiveMinutes) {
  const CalendarEvent standup{.title = "Standup",
                              .description = std::nullopt,
                              .editUrl = std::nullopt,
                              .start = berlin("2026-12-14T14:00:00+01:00"),
                              .end = berlin("2026-12-14T14:15:00+01:00")};
  // The rows sit on both sides of each limit. At 12:59:59 the start is 3601 seconds away, just
  // outside the default lead of an hour, and 13:00:00 is just inside. With a lead of 10 minutes,
  // 13:48 is too early by two. At 13:54:59 the 301 seconds left already round to 5.0 min, yet the
  // block turns urgent only at exactly 300, so the colour follows the time itself and not the
  // printed text.
  const struct {
    std::string_view at;
    EventDisplay display;
    // Compared as text, so the order of the keys and the closing newline count too.
    std::string_view line;
  } cases[] = {
      {.at = "2026-12-14T12:59:59+01:00", .display = {}, .line = "[]\n"},
      {.at = "2026-12-14T13:00:00+01:00",
       .display = {},
       .line = R"([{"color":"#fabd2f","full_text":"Next: Standup in 1h","name":"next",)"
               R"("short_text":"1h"}])"
               "\n"},
      {.at = "2026-12-14T13:48:00+01:00",
       .display = {},
       .line = R"([{"color":"#fabd2f","full_text":"Next: Standup in 12.0 min","name":"next",)"
               R"("short_text":"12.0 min"}])"
               "\n"},
      {.at = "2026-12-14T13:48:00+01:00", .display = {.next_event_minutes = 10}, .line = "[]\n"},
      {.at = "2026-12-14T13:54:59+01:00",
       .display = {},
       .line = R"([{"color":"#fabd2f","full_text":"Next: Standup in 5.0 min","name":"next",)"
               R"("short_text":"5.0 min"}])"
               "\n"},
      {.at = "2026-12-14T13:55:00+01:00",
       .display = {.hide_titles = true},
       .line = R"([{"color":"#fb4934","full_text":"Next: Busy in 5.0 min","name":"next",)"
               R"("short_text":"5.0 min","urgent":true}])"
               "\n"},
      {.at = "2026-12-14T13:59:30+01:00",
       .display = {},
       .line = R"([{"color":"#fb4934","full_text":"Next: Standup in 30 sec","name":"next",)"
               R"("short_text":"30 sec","urgent":true}])"
               "\n"},
  };
  Settings settings;
  ProgressSnapshot snapshot;
  for (const auto& c : cases) {
    const ZonedTime now{kBerlin, *parse_rfc3339(c.at)};
    const StatusInputs inputs{.settings = settings,
                              .snapshot = snapshot,
                              .current_event = nullptr,
                              .now = now,
                              .printed_at = now,
                              .next_event = &standup,
                              .display = c.display};
    EXPECT_EQ(render_i3bar_blocks(inputs), c.line) << c.at;
  }
}

}  // namespace
}  // namespace glimra
