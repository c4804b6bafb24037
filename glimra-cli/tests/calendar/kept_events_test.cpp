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

// A one-shot status reads whole only the lines of the events it can show: the pick of
// find_current_event and of find_next_event over all of them, in the file's order, all-day
// events left out unless asked for. The times and flags of every line are still checked, so a
// damaged file is read again whatever the moment.
TEST(KeptEvents, AOneShotStatusReadsTheEventsItCanShowAlone) {
  const TimeZone* zone = &TimeZone::utc();
  const auto event = [&](const char* title, const char* start, const char* end, bool free = false,
                         bool all_day = false) {
    return CalendarEvent{.title = title,
                         .description = "notes",
                         .editUrl = std::nullopt,
                         .start = at(start, zone),
                         .end = at(end, zone),
                         .free = free,
                         .all_day = all_day};
  };
  const std::vector<CalendarEvent> events{
      event("Ended at now", "2026-12-14T08:00:00Z", "2026-12-14T09:00:00Z"),
      event("Free, ends first", "2026-12-14T08:30:00Z", "2026-12-14T09:10:00Z", true),
      event("Busy, ends last", "2026-12-14T08:00:00Z", "2026-12-14T12:00:00Z"),
      event("Busy, ends first", "2026-12-13T20:00:00Z", "2026-12-14T09:20:00Z"),
      event("Busy, ends first too", "2026-12-14T08:50:00Z", "2026-12-14T09:20:00Z"),
      event("All day", "2026-12-14T00:00:00Z", "2026-12-15T00:00:00Z", false, true),
      event("Later", "2026-12-14T11:00:00Z", "2026-12-14T11:30:00Z"),
      event("Next, free", "2026-12-14T10:00:00Z", "2026-12-14T10:30:00Z", true),
      event("Next", "2026-12-14T10:00:00Z", "2026-12-14T10:30:00Z"),
      event("Beyond a day", "2026-12-15T09:00:00.001Z", "2026-12-15T10:00:00Z"),
  };
  const std::string text = encode_kept_events(events);
  const Instant now = *parse_rfc3339("2026-12-14T09:00:00Z");
  EXPECT_EQ(decode_shown_kept_events(text, zone, now, false),
            (std::vector<CalendarEvent>{events[3], events[8]}));

  // Only free events in progress: the free one; an all-day event counts when asked for, and an
  // event starting exactly a day on is still the next.
  const std::vector<CalendarEvent> quiet{
      events[1], events[5], event("A day on", "2026-12-15T09:00:00Z", "2026-12-15T10:00:00Z")};
  EXPECT_EQ(decode_shown_kept_events(encode_kept_events(quiet), zone, now, false),
            (std::vector<CalendarEvent>{quiet[0], quiet[2]}));
  EXPECT_EQ(decode_shown_kept_events(encode_kept_events(quiet), zone, now, true),
            (std::vector<CalendarEvent>{quiet[1], quiet[2]}));

  const std::string bad_text_elsewhere = "1\t5\t00\tA\\x\t\t\t\t\n";
  EXPECT_EQ(decode_shown_kept_events(bad_text_elsewhere + text, zone, now, false)->size(), 2u);
  for (const std::string& bad : {"10\t5\t00\tA\t\t\t\t\n" + text,  // ending before it starts
                                 "x\t5\t00\tA\t\t\t\t\n" + text,   // a start that is no number
                                 text.substr(0, text.size() - 1)}) {     // no line end
    EXPECT_EQ(decode_shown_kept_events(bad, zone, now, false), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace glimra
