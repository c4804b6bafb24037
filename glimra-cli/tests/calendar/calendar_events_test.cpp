/*
 * Checks how the calendar tool's JSON becomes events and how those events are then queried. The
 * parsing tests wrap event objects in an envelope, parse them for a given zone and compare fields
 * or RFC 3339 text. They separate faults that drop one event from faults that reject the whole
 * output. The query tests skip the JSON, build events directly and ask for elapsed share, current
 * event and next event at chosen instants. Many of those instants sit exactly on a start or end,
 * or a fraction of a millisecond beside one.
 */
#include "calendar/calendar_events.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

// Most dates below are in early January, when Berlin is at UTC+01:00, so expected local times are
// one hour ahead of the Z times.
const TimeZone* const kBerlin = glimra::testing::zone("Europe/Berlin");

// Dereferences the parse result unchecked, so the text must be valid RFC 3339.
Instant at(std::string_view rfc3339) { return *parse_rfc3339(rfc3339); }

std::string local_start(const CalendarEvent& event) { return format_rfc3339(event.start); }

// Pastes the events in as raw JSON, so callers supply the commas between objects and can pass
// broken input. The repeated "x" in "meta" is deliberate input: each test that parses successfully
// through this helper also shows that repeats outside "data" do no harm.
std::string envelope(std::string_view events) {
  return "{\"meta\": {\"x\": 1, \"x\": 2}, \"data\": [" + std::string{events} + "]}";
}

// The two times arrive with different offsets and must come out in one zone: 09:00Z becomes
// 10:00+01:00, while 10:30+01:00 stays as it is. The negative id shows that ids are signed.
TEST(CalendarOutput, ConvertsEventsToTheLocalZone) {
  const auto events = parse_calendar_output(
      envelope(R"({"id": -7, "title": "Review", "description": "notes", "edit_url": "https://x/7",
                   "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:30:00+01:00"})"),
      kBerlin);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 1u);
  const CalendarEvent& event = events->front();
  EXPECT_EQ(event.id, -7);
  EXPECT_EQ(event.title, "Review");
  EXPECT_EQ(event.description, "notes");
  EXPECT_EQ(event.editUrl, "https://x/7");
  EXPECT_EQ(local_start(event), "2025-01-06T10:00:00+01:00");
  EXPECT_EQ(format_rfc3339(event.end), "2025-01-06T10:30:00+01:00");
}

TEST(CalendarOutput, AMeetingIsFoundInTheDescriptionAndTheEditPageStaysThePage) {
  const auto events = parse_calendar_output(envelope(R"(
      {"id": 1, "description": "Notes: https://x/notes\nJoin <https://us02web.zoom.us/j/85512345678?pwd=a&amp;b>.",
       "edit_url": "https://x/1", "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"},
      {"id": 2, "description": "notes", "edit_url": "https://x/2",
       "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
                                            kBerlin);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].meeting_url, "https://us02web.zoom.us/j/85512345678?pwd=a&b");
  EXPECT_EQ(event_page((*events)[0]), "https://x/1");
  EXPECT_FALSE((*events)[0].is_private);
  EXPECT_EQ((*events)[1].meeting_url, std::nullopt);
}

// A null title counts as absent, so the summary is used. An empty title counts as present: it
// stays empty and the summary is ignored. With neither member the placeholder appears.
TEST(CalendarOutput, TitleFallsBackToSummaryThenAPlaceholder) {
  const auto events = parse_calendar_output(envelope(R"(
      {"id": 1, "title": null, "summary": "Standup", "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T09:15:00Z"},
      {"id": 2, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T09:15:00Z"},
      {"id": 3, "title": "", "summary": "ignored", "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T09:15:00Z"})"),
                                            kBerlin);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[0].title, "Standup");
  EXPECT_EQ((*events)[1].title, "Untitled event");
  EXPECT_EQ((*events)[2].title, "");
}

// Well-typed but unusable events are dropped one by one: 1 lasts all day, 3 has a start without an
// offset, 4 ends when it starts. A null all_day reads as not all-day, so 2 stays. Event 5 shows
// the accepted spellings: lower-case t and z, or a space between date and time. Its end,
// 10:00-02:00, is 12:00Z and so lies after its start.
TEST(CalendarOutput, LeavesOutSingleUnusableEvents) {
  const auto events = parse_calendar_output(envelope(R"(
      {"id": 1, "all_day": true, "starts_at": "2025-01-06T00:00:00Z", "ends_at": "2025-01-07T00:00:00Z"},
      {"id": 2, "all_day": null, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"},
      {"id": 3, "starts_at": "2025-01-06 09:00", "ends_at": "2025-01-06T10:00:00Z"},
      {"id": 4, "starts_at": "2025-01-06T10:00:00Z", "ends_at": "2025-01-06T10:00:00Z"},
      {"id": 5, "all_day": false, "starts_at": "2025-01-06t09:00:00.5z", "ends_at": "2025-01-06 10:00:00-02:00"})"),
                                            kBerlin);
  ASSERT_TRUE(events);
  std::vector<std::int64_t> ids;
  for (const auto& event : *events) ids.push_back(event.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 5}));
}

// Unlike an unusable time, a broken structure or a wrong type rejects everything, including valid
// neighbours.
TEST(CalendarOutput, AnyViolationMakesTheWholeOutputUnreadable) {
  // Valid alone, so where it appears below the added part is what causes the rejection.
  const std::string good =
      R"({"id": 1, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})";
  // The less obvious entries: 12.0 is a number but not written as an integer, and
  // 9223372036854775808 is one more than the largest signed 64-bit value. A missing id or
  // starts_at is a violation too, whereas a missing title is not.
  const std::string unreadable[] = {
      "",
      "not json",
      envelope(good) + " trailing",
      R"({"data": {}})",
      R"({"events": []})",
      R"([])",
      envelope(good + R"(, {"id": 12.0, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"id": 9223372036854775808, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"id": 1, "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"id": 1, "title": 5, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"id": 1, "all_day": "yes", "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      envelope(R"({"id": 1, "id": 2, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})"),
      R"({"data": [], "data": [])" + good + "]}",
      envelope("1"),
  };
  for (const auto& output : unreadable) {
    EXPECT_FALSE(parse_calendar_output(output, kBerlin)) << output;
  }
  // Outside the envelope's `data` and the events' own members, repeated names are ignored.
  EXPECT_TRUE(parse_calendar_output(
      "  " + envelope(R"({"id": 1, "x": 1, "x": 2, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"})") + "\n",
      kBerlin));
}

// A calendar holds text of every origin: one ill-formed byte, even in another event's
// description, costs one character, not the list.
TEST(CalendarOutput, ReadsIllFormedUtf8AsTheReplacementCharacter) {
  // The bad bytes sit in a title, in an unknown member's name and in that member's value. F0 9F 93
  // is a four-byte sequence cut short and becomes one U+FFFD, not three. E2 8C 9B is complete and
  // must survive as U+231B.
  const auto events = parse_calendar_output(envelope(
      "{\"id\": 1, \"title\": \"Caf\xe9\", \"x\xff\": \"\xc3\", "
      "\"starts_at\": \"2025-01-06T09:00:00Z\", \"ends_at\": \"2025-01-06T10:00:00Z\"},"
      "{\"id\": 2, \"title\": \"Review\", \"description\": \"notes \xF0\x9F\x93 \xE2\x8C\x9B\", "
      "\"starts_at\": \"2025-01-06T09:00:00Z\", \"ends_at\": \"2025-01-06T10:00:00Z\"}"),
                                            kBerlin);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].title, "Caf\uFFFD");
  EXPECT_EQ((*events)[1].description, "notes \uFFFD \u231B");
}

// Members are checked for repeats as the text is read; a repeat deep in a long list still spoils
// all of it.
TEST(CalendarOutput, ReadsLongListsWhole) {
  constexpr std::size_t kCount = 20'000;
  std::string events;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Doubled braces are fmt's escape for literal ones. The separator is empty for the first
    // event, which keeps the list valid JSON.
    fmt::format_to(std::back_inserter(events),
                   R"({}{{"id": {}, "starts_at": "2025-01-06T09:00:00Z", "ends_at": "2025-01-06T10:00:00Z"}})",
                   i == 0 ? "" : ", ", i);
  }
  const auto all = parse_calendar_output(envelope(events), kBerlin);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), kCount);
  EXPECT_EQ(all->back().id, static_cast<std::int64_t>(kCount - 1));
  // Position size() - 1 is just before the last event's closing brace, so the very last object
  // gets a second "ends_at".
  events.insert(events.size() - 1, R"(, "ends_at": "2025-01-06T11:00:00Z")");
  EXPECT_FALSE(parse_calendar_output(envelope(events), kBerlin));
}

// A calendar may hold any year RFC 3339 can write. Times keep whole milliseconds.
TEST(CalendarOutput, KeepsEventsOfEveryYear) {
  struct Case {
    std::string_view starts_at, ends_at;
    std::string_view start, end;  // in UTC+02:00
  };
  // The third case starts at 23:00Z on the day before year 0 opens, yet falls in year 0 at
  // UTC+02:00. Its end drops the digits past .999 instead of rounding up into year 10000. In the
  // last case the leap second 23:59:60.1 is held at 23:59:59.999, which leaves 499 ms of length,
  // so the event is kept.
  const Case cases[] = {
      {.starts_at = "1500-06-01T09:00:00Z", .ends_at = "1500-06-01T10:00:00.250Z",
       .start = "1500-06-01T11:00:00+02:00", .end = "1500-06-01T12:00:00.250+02:00"},
      {.starts_at = "2300-01-01T00:00:00-05:00", .ends_at = "2300-01-02T00:00:00Z",
       .start = "2300-01-01T07:00:00+02:00", .end = "2300-01-02T02:00:00+02:00"},
      {.starts_at = "0000-01-01T00:00:00+01:00", .ends_at = "9999-12-31T21:59:59.999999999Z",
       .start = "0000-01-01T01:00:00+02:00", .end = "9999-12-31T23:59:59.999+02:00"},
      {.starts_at = "1600-12-31T23:59:59.5Z", .ends_at = "1600-12-31T23:59:60.1Z",
       .start = "1601-01-01T01:59:59.500+02:00", .end = "1601-01-01T01:59:59.999+02:00"},
  };
  // Etc zone names carry the reverse sign, so GMT-2 means UTC+02:00. A fixed offset keeps the
  // expected texts simple for old years, when Berlin used local mean time.
  const TimeZone* plus_two = testing::zone("Etc/GMT-2");
  for (const Case& c : cases) {
    const auto events = parse_calendar_output(
        envelope(fmt::format(R"({{"id": 1, "starts_at": "{}", "ends_at": "{}"}})", c.starts_at,
                             c.ends_at)),
        plus_two);
    ASSERT_TRUE(events) << c.starts_at;
    ASSERT_EQ(events->size(), 1u) << c.starts_at;
    EXPECT_EQ(format_rfc3339(events->front().start), c.start);
    EXPECT_EQ(format_rfc3339(events->front().end), c.end);
  }
  // Within one millisecond an event has no length left, and is left out.
  EXPECT_EQ(parse_calendar_output(envelope(R"({"id": 1, "starts_at": "2025-01-06T09:00:00.0001Z",
                                              "ends_at": "2025-01-06T09:00:00.0009Z"})"),
                                  plus_two),
            std::vector<CalendarEvent>{});
}

// Now is 00:30 in Berlin but 23:30Z on the day before. The range must be counted from the local
// date, 6 January, giving the 5th to the 7th; the UTC date would give the 4th to the 6th.
TEST(CalendarTool, ArgumentsSpanTheDaysAroundNow) {
  const ZonedTime now{kBerlin, at("2025-01-06T00:30:00+01:00")};
  EXPECT_EQ(calendar_tool_arguments(now),
            (std::vector<std::string>{"event", "list", "--starts-on", "2025-01-05", "--ends-on",
                                      "2025-01-07", "--all", "--json"}));
}

// Fills CalendarEvent by position, so the order of its members matters here. Members not listed,
// such as free, keep their defaults and are set by the tests that need them. Both texts must be
// valid, as the results are dereferenced unchecked.
CalendarEvent event_between(std::int64_t id, std::string_view start, std::string_view end) {
  return {"e", std::nullopt, std::nullopt, ZonedMillis{kBerlin, *parse_rfc3339_millis(start)},
          ZonedMillis{kBerlin, *parse_rfc3339_millis(end)}, id};
}

// At 14:30 half of the hour has passed, hence 0.5. Before the start and after the end the share
// stays at 0 and 1.
TEST(CalendarEvent, ElapsedIsClampedToTheEvent) {
  const auto event = event_between(1, "2025-01-06T14:00:00Z", "2025-01-06T15:00:00Z");
  EXPECT_EQ(event_elapsed(event, at("2025-01-06T13:00:00Z")), 0.0);
  EXPECT_EQ(event_elapsed(event, at("2025-01-06T14:00:00Z")), 0.0);
  EXPECT_EQ(event_elapsed(event, at("2025-01-06T14:30:00Z")), 0.5);
  EXPECT_EQ(event_elapsed(event, at("2025-01-06T15:00:00Z")), 1.0);
  EXPECT_EQ(event_elapsed(event, at("2025-01-06T16:00:00Z")), 1.0);
}

// Nanoseconds overflow between instants more than 292 years apart; such an event can still be in
// progress and must not make the arithmetic wrap.
TEST(CalendarEvent, ElapsedOfAnEventCenturiesLong) {
  const auto event = event_between(1, "1700-01-01T00:00:00Z", "2200-01-01T00:00:00.000999Z");
  const auto now = at("2025-01-06T14:30:00.0005Z");
  using std::chrono::milliseconds;
  // Floors both instants to whole milliseconds before subtracting, so the .0005 s of now and the
  // .000999 s of the end vanish. Five hundred years is about 1.6e13 ms, far inside 64 bits.
  const auto whole_ms = [](Instant a, Instant b) {
    return static_cast<double>(date::floor<milliseconds>(b).time_since_epoch().count() -
                               date::floor<milliseconds>(a).time_since_epoch().count());
  };
  const Instant start = event.start.get_sys_time();
  EXPECT_EQ(event_elapsed(event, now),
            whole_ms(start, now) / whole_ms(start, event.end.get_sys_time()));
  EXPECT_EQ(event_elapsed(event, at("1690-01-01T00:00:00Z")), 0.0);
  EXPECT_EQ(event_elapsed(event, at("2262-01-01T00:00:00Z")), 1.0);
}

TEST(CalendarEvent, AnEventFromYear0To9999IsInProgressNow) {
  const std::vector events{
      event_between(1, "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"),
      event_between(2, "1200-01-01T00:00:00Z", "2025-01-06T14:30:00.001Z"),
  };
  // Half a millisecond before event 2 ends, so 2 is still in progress and wins by its earlier end.
  // At .001 it is over and only 1 remains. For the share, now counts as 14:30:00.000. Both
  // millisecond counts are below 2^53, so the doubles hold them exactly and the quotient can be
  // compared for equality.
  const Instant now = at("2025-01-06T14:30:00.0005Z");
  EXPECT_EQ(find_current_event(events, now)->id, 2);
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:30:00.001Z"))->id, 1);
  // 2025-01-06T14:30:00 is 63 903 393 000 000 ms after the year 0 began; the event lasts
  // 315 569 519 999 000 ms.
  EXPECT_EQ(event_elapsed(events[0], now), 63'903'393'000'000.0 / 315'569'519'999'000.0);
  EXPECT_EQ(event_elapsed(events[1], at("9999-12-31T23:59:59.999999999Z")), 1.0);
  EXPECT_EQ(event_elapsed(events[0], at("0000-01-01T00:00:00Z")), 0.0);
}

TEST(CalendarEvent, CurrentIsTheFirstToEndOfThoseInProgress) {
  // Events 2 and 3 both end at 14:45, so list order decides for 2 although 3 began earlier. Starts
  // are inclusive and ends exclusive.
  const std::vector events{
      event_between(1, "2025-01-06T14:00:00Z", "2025-01-06T15:00:00Z"),
      event_between(2, "2025-01-06T14:15:00Z", "2025-01-06T14:45:00Z"),
      event_between(3, "2025-01-06T14:10:00Z", "2025-01-06T14:45:00Z"),
      event_between(4, "2025-01-06T14:30:00Z", "2025-01-06T14:40:00Z"),
  };
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:20:00Z"))->id, 2);
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:30:00Z"))->id, 4);  // starts now
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:45:00Z"))->id, 1);  // 2, 3 end now
  EXPECT_EQ(find_current_event(events, at("2025-01-06T15:00:00Z")), nullptr);
  // The key is the fixed prefix plus the id in decimal, with its minus sign if negative.
  EXPECT_EQ(event_row_key(events[0]), "yat-event:1");
  EXPECT_EQ(event_row_key(event_between(-3, "2025-01-06T14:00:00Z", "2025-01-06T15:00:00Z")),
            "yat-event:-3");
}

TEST(CalendarEvent, ABusyEventInProgressComesBeforeAFreeOne) {
  std::vector events{
      event_between(1, "2025-01-06T14:00:00Z", "2025-01-06T14:30:00Z"),  // free, ends first
      event_between(2, "2025-01-06T13:00:00Z", "2025-01-06T16:00:00Z"),
      event_between(3, "2025-01-06T14:00:00Z", "2025-01-06T14:20:00Z"),  // free
  };
  events[0].free = events[2].free = true;
  // All three are in progress, and the busy event wins although it ends last. Once all are free
  // the earliest end decides: 3 until 14:20, then 1.
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:10:00Z"))->id, 2);
  events[1].free = true;
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:10:00Z"))->id, 3);
  EXPECT_EQ(find_current_event(events, at("2025-01-06T14:25:00Z"))->id, 1);
}

// The order of the event in progress settles a tie of starts: busy first, then the earliest
// end, then the list's order.
TEST(CalendarEvent, NextIsTheFirstToStartAfterNowWithinADay) {
  // Four events share the 15:00 start so that each tie rule is needed: 1 is free and yields, 2
  // ends later than 3 and 4, and 3 precedes 4 in the list. Event 6 starts exactly 24 hours after
  // 16:00 on the 6th, which shows that the one-day limit is inclusive.
  std::vector events{
      event_between(1, "2025-01-06T15:00:00Z", "2025-01-06T16:00:00Z"),  // free
      event_between(2, "2025-01-06T15:00:00Z", "2025-01-06T17:00:00Z"),
      event_between(3, "2025-01-06T15:00:00Z", "2025-01-06T15:30:00Z"),
      event_between(4, "2025-01-06T15:00:00Z", "2025-01-06T15:30:00Z"),
      event_between(5, "2025-01-06T14:00:00Z", "2025-01-06T15:00:00Z"),
      event_between(6, "2025-01-07T16:00:00Z", "2025-01-07T17:00:00Z"),
  };
  events[0].free = true;
  const struct {
    std::string_view at;
    std::optional<std::int64_t> next;
  } cases[] = {
      {.at = "2025-01-06T13:00:00Z", .next = 5},
      {.at = "2025-01-06T14:00:00Z", .next = 3},  // 5 starts now: in progress, not next
      {.at = "2025-01-06T14:59:59.999Z", .next = 3},
      {.at = "2025-01-06T15:59:59.999Z", .next = std::nullopt},  // 6 is a day and 1 ms ahead
      {.at = "2025-01-06T16:00:00Z", .next = 6},
  };
  for (const auto& c : cases) {
    const CalendarEvent* next = find_next_event(events, at(c.at));
    // A null result is mapped to nullopt, so "no next event" can be compared without dereferencing
    // the pointer.
    EXPECT_EQ(next ? std::optional(next->id) : std::nullopt, c.next) << c.at;
  }
  // With 3 and 4 free as well, 2 is the only busy event at 15:00 and comes first despite the
  // latest end.
  events[2].free = events[3].free = true;
  EXPECT_EQ(find_next_event(events, at("2025-01-06T14:50:00Z"))->id, 2);
  // Now is floored to 14:47:59.999, which leaves 720.001 s; the exact instant would give 720.0005.
  // Once the event has started the wait is 0, not negative.
  EXPECT_EQ(seconds_until_start(events[1], at("2025-01-06T14:47:59.9995Z")), 720.001);
  EXPECT_EQ(seconds_until_start(events[1], at("2025-01-06T15:10:00Z")), 0.0);
}

}  // namespace
}  // namespace glimra
