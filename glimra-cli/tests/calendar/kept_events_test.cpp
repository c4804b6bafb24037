#include "calendar/kept_events.h"

#include <gtest/gtest.h>

#include "glimra/time_text.h"
#include "glimra/time_zone.h"

namespace glimra {
namespace {

ZonedMillis at(const char* text, const TimeZone* zone) {
  return ZonedMillis{zone, *parse_rfc3339_millis(text)};
}

TEST(KeptEvents, EveryFieldReadsBackAsItWasWhateverItsText) {
  const TimeZone* zone = &TimeZone::utc();
  const std::vector<CalendarEvent> events{
      {.title = "Standup\twith\\tabs\nand lines\r",
       .description = "",
       .editUrl = std::nullopt,
       .start = at("2026-12-14T09:00:00.250Z", zone),
       .end = at("2026-12-14T09:15:00Z", zone),
       .calendar = "Work",
       .url = "https://example.com/a\tb",
       .key = "uid\\n/2026-12-14T09:00:00Z",
       .free = true,
       .meeting_url = "https://meet.jit.si/a\tb",
       .is_private = true},
      {.title = "",
       .description = std::nullopt,
       .editUrl = std::nullopt,
       .start = at("1600-01-01T00:00:00Z", zone),
       .end = at("9999-12-31T00:00:00Z", zone),
       .key = "",
       .all_day = true},
  };
  const std::string text = encode_kept_events(events);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(decode_kept_events(text, zone), events);
  EXPECT_EQ(decode_kept_events("", zone), std::vector<CalendarEvent>{});
}

// A file cut short or not of this kind (an earlier glimra kept JSON here) is asked again.
TEST(KeptEvents, AnythingElseIsNothing) {
  const TimeZone* zone = &TimeZone::utc();
  const std::string good = encode_kept_events({{.title = "A",
                                                .description = std::nullopt,
                                                .editUrl = std::nullopt,
                                                .start = at("2026-12-14T09:00:00Z", zone),
                                                .end = at("2026-12-14T10:00:00Z", zone)}});
  ASSERT_TRUE(decode_kept_events(good, zone));
  ASSERT_TRUE(decode_kept_events("1\t5\t00\tA\t\t\t\t\t=https://x\t1\n", zone));  // as below
  for (const std::string& bad : {
           good.substr(0, good.size() - 1),                  // no line end
           std::string{"{\"calendars\":[],\"events\":[]}\n"},  // JSON
           good.substr(0, good.find('\t')) + "\t" + good,  // a field too many
           "x" + good,                                      // a start that is no number
           std::string{"10\t5\t00\tA\t\t\t\t\t\t0\n"},     // ending before it starts
           std::string{"1\t5\t02\tA\t\t\t\t\t\t0\n"},      // a flag that is not 0 or 1
           std::string{"1\t5\t00\tA\t\t\t\t\t\t01\n"},     // a private flag of two
           std::string{"1\t5\t00\tA\\x\t\t\t\t\t\t0\n"},   // an escape not written here
           std::string{"1\t5\t00\tA\tWork\t\t\t\t\t0\n"},  // an optional text without "="
           std::string{"1\t5\t00\tA\t\t\t\t\thttps://x\t0\n"},  // and a meeting
           std::string{"1\t5\t00\tA\t\t\t\t\n"},            // a line of an earlier glimra
       }) {
    EXPECT_EQ(decode_kept_events(bad, zone), std::nullopt) << bad;
  }
}

// A one-shot status decodes the events that overlap its span alone; the times of every line
// are still checked, so a damaged file is read again whatever the span.
TEST(KeptEvents, ASpanDecodesTheEventsOverlappingItAlone) {
  const TimeZone* zone = &TimeZone::utc();
  const auto event = [&](const char* title, const char* start, const char* end) {
    return CalendarEvent{.title = title,
                         .description = "notes",
                         .editUrl = std::nullopt,
                         .start = at(start, zone),
                         .end = at(end, zone)};
  };
  const std::vector<CalendarEvent> events{
      event("Ended at from", "2026-12-14T08:00:00Z", "2026-12-14T09:00:00Z"),
      event("In progress", "2026-12-13T20:00:00Z", "2026-12-14T09:00:00.001Z"),
      event("Starts at from", "2026-12-14T09:00:00Z", "2026-12-14T09:30:00Z"),
      event("Starts before to", "2026-12-15T08:59:59.999Z", "2026-12-15T10:00:00Z"),
      event("Starts at to", "2026-12-15T09:00:00Z", "2026-12-15T10:00:00Z"),
  };
  const std::string text = encode_kept_events(events);
  const auto from = *parse_rfc3339_millis("2026-12-14T09:00:00Z");
  const auto to = *parse_rfc3339_millis("2026-12-15T09:00:00Z");
  EXPECT_EQ(decode_kept_events(text, zone, from, to),
            (std::vector<CalendarEvent>{events[1], events[2], events[3]}));

  const std::string bad_text_outside = "1\t5\t00\tA\\x\t\t\t\t\n";
  EXPECT_EQ(decode_kept_events(bad_text_outside + text, zone, from, to)->size(), 3u);
  for (const std::string& bad : {"10\t5\t00\tA\t\t\t\t\n" + text,  // ending before it starts
                                 "x\t5\t00\tA\t\t\t\t\n" + text,   // a start that is no number
                                 text.substr(0, text.size() - 1)}) {     // no line end
    EXPECT_EQ(decode_kept_events(bad, zone, from, to), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace glimra
