/*
 * Follows a calendar reading from the outside reader program to the events a status shows. The
 * reader's JSON is parsed into events, a window of local days becomes its arguments, its
 * executable is located and run under limits, and its answer is kept in a cache file under a key.
 * Where files are needed, a test makes its own temporary folder, with small shell scripts in place
 * of the reader, so the tests share nothing but the Berlin zone and its helper. In the cache tests
 * order matters: an answer is kept first and then asked for, under the same key to get it back or
 * under another to be refused.
 */
#include "calendar/calendar_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "calendar/calendar_cache.h"
#include "calendar/kept_events.h"
#include "glimra/time_text.h"
#include "temp_folder.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using testing::TempFolder;
using testing::write_file;
using testing::write_script;

const TimeZone* const kBerlin = glimra::testing::zone("Europe/Berlin");

// The result of the parse is dereferenced at once, so the text has to be a well-formed RFC 3339
// time. Its offset fixes the instant; the zone decides how that instant is shown.
ZonedTime berlin(std::string_view rfc3339) { return {kBerlin, *parse_rfc3339(rfc3339)}; }

TEST(CalendarReader, ItsAnswerBecomesEventsInTheUsersZone) {
  // The title is pieced together from three literals because an escape means nothing inside a raw
  // string. The middle one puts a single byte that is not UTF-8 into the JSON, and the reading
  // must survive it.
  const auto reading = parse_reader_output(
      R"({"calendars":[{"name":"Team","kind":"folder","events":2,"error":null,
                        "read":"2026-12-14T07:59:30Z"},
                       {"name":"h.example","kind":"address","events":0,"error":"not fetched yet"}],
          "events":[{"calendar":"Team","title":"Standup )" "\xff" R"(","start":"2026-12-14T08:00:00Z",
                     "end":"2026-12-14T09:15:00+01:00","allDay":false,"free":true,
                     "url":"https://e/1","key":"u1/2026-12-14T08:00:00Z","description":"d",
                     "location":null,"conference":null,"meeting":"https://meet.jit.si/a",
                     "private":true},
                    {"calendar":"Team","title":"Backwards","start":"2026-12-14T10:00:00Z",
                     "end":"2026-12-14T09:00:00Z","allDay":false,"free":false},
                    {"calendar":"Team","title":"Holiday","start":"2026-12-14T00:00:00+01:00",
                     "end":"2026-12-15T00:00:00+01:00","allDay":true,"free":false,"key":"h"}]})",
      kBerlin);
  ASSERT_TRUE(reading.has_value()) << reading.error();
  // The read time is compared as an instant: 07:59:30Z and 08:59:30+01:00 are the same moment. The
  // second calendar has no "read" field, so its read time stays empty, while its error text is
  // passed on as it stands.
  EXPECT_EQ(reading->calendars,
            (std::vector<CalendarSourceState>{
                {.name = "Team",
                 .kind = "folder",
                 .events = 2,
                 .error = std::nullopt,
                 .read = parse_rfc3339_millis("2026-12-14T08:59:30+01:00")},
                {.name = "h.example", .kind = "address", .events = 0, .error = "not fetched yet"}}));
  ASSERT_EQ(reading->events.size(), 2u);  // the one that ends before it starts is left out
  const CalendarEvent& standup = reading->events[0];
  EXPECT_EQ(standup.title, "Standup \uFFFD");
  // The reader wrote 08:00Z, and in Berlin's winter time that is 09:00+01:00. The end came with
  // another offset, which is why offsets cannot be taken as uniform within one answer.
  EXPECT_EQ(format_rfc3339(standup.start), "2026-12-14T09:00:00+01:00");
  EXPECT_EQ(standup.calendar, "Team");
  EXPECT_EQ(standup.url, "https://e/1");
  EXPECT_EQ(standup.description, "d");
  EXPECT_TRUE(standup.free);
  EXPECT_FALSE(standup.all_day);
  // The row key is the reader's own key behind a prefix. The start inside it stays in UTC as
  // written and is not turned into the user's zone.
  EXPECT_EQ(event_row_key(standup), "calendar-event:u1/2026-12-14T08:00:00Z");
  EXPECT_EQ(standup.meeting_url, "https://meet.jit.si/a");
  EXPECT_TRUE(standup.is_private);
  // Index 1 is "Holiday", since "Backwards" was dropped from between the two. It has neither
  // "meeting" nor "private", so their absence must read as no address and as not private.
  EXPECT_TRUE(reading->events[1].all_day);
  EXPECT_EQ(reading->events[1].meeting_url, std::nullopt);
  EXPECT_FALSE(reading->events[1].is_private);

  // An empty text, an array at the top, an object without "events" and plain words are refused as
  // a whole, so a broken answer cannot pass for a day without events.
  for (std::string_view wrong : {"", "[]", "{\"calendars\": []}", "not json"}) {
    EXPECT_FALSE(parse_reader_output(wrong, kBerlin).has_value()) << wrong;
  }
}

TEST(CalendarReader, TheWindowIsTheThreeLocalDaysAroundNow) {
  // The night the clocks go forward in Berlin: the days are still midnight to midnight.
  const ReadingWindow window = window_around(berlin("2026-03-29T12:00:00+02:00"));
  // Noon on the 29th gives the midnights that open the 28th and the 31st. Their offsets differ, so
  // the window is 71 hours long; adding 72 hours to its start would end it at 01:00 on the 31st.
  EXPECT_EQ(calendar_reader_arguments("/c/calendars.json", window, false),
            (std::vector<std::string>{"--calendars", "/c/calendars.json", "--from",
                                      "2026-03-28T00:00:00+01:00", "--to",
                                      "2026-03-31T00:00:00+02:00"}));
  EXPECT_EQ(calendar_reader_arguments("/c/calendars.json", window, true).back(), "--refresh");
}

TEST(CalendarReader, IsFoundBesideTheProgramElseInLibexec) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "usr/bin");
  std::filesystem::create_directories(folder / "usr/libexec/glimra");
  // No file is written at this path: the lookup works from where the program would be. The steps
  // below add one candidate at a time, so their order is what shows which place wins.
  const auto program = folder / "usr/bin/glimra";
  EXPECT_EQ(find_calendar_reader(program), std::nullopt);
  // A file of the right name that cannot be executed does not count, here or while the libexec one
  // is found below.
  write_file(folder / "usr/bin/glimra-calendar-reader", "not executable");
  EXPECT_EQ(find_calendar_reader(program), std::nullopt);
  write_script(folder / "usr/libexec/glimra/glimra-calendar-reader", "#!/bin/sh\n");
  EXPECT_EQ(find_calendar_reader(program),
            folder / "usr/libexec/glimra/glimra-calendar-reader");
  write_script(folder / "usr/bin/glimra-calendar-reader", "#!/bin/sh\n");
  EXPECT_EQ(find_calendar_reader(program), folder / "usr/bin/glimra-calendar-reader");
}

TEST(CalendarReader, AFailingOrHangingReaderIsAnErrorNotAWait) {
  TempFolder folder;
  const ReadingWindow window = window_around(berlin("2026-12-14T12:00:00+01:00"));
  // One second and 64 bytes keep the test quick and still tell the cases apart: "sleep 30" prints
  // nothing and runs into the time limit, while "yes" passes 64 bytes almost at once. The first
  // script stays within both limits, so its exit status alone makes it fail. With "exec" the sleep
  // replaces the shell, so no child is left holding the output open once the process is stopped.
  const CaptureLimits limits{.time_limit = std::chrono::seconds{1}, .output_limit = 64};
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"#!/bin/sh\necho '{}'\nexit 1\n", "the calendar reader failed (exit status: 1)"},
      {"#!/bin/sh\nexec sleep 30\n", "the calendar reader took too long"},
      {"#!/bin/sh\nyes\n", "the calendar reader wrote too much"},
  };
  for (const auto& c : cases) {
    write_script(folder / "reader", c.script);
    const auto answer = run_calendar_reader(folder / "reader", "/c.json", window, false, limits);
    ASSERT_FALSE(answer.has_value()) << c.script;
    EXPECT_EQ(answer.error(), c.error);
  }
}

TEST(CalendarCache, TheKeyChangesWithEverySourceAndTheAnswerKeptUnderItIsPrivate) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "vdir");
  write_file(folder / "team.ics", "BEGIN:VCALENDAR\n");
  write_file(folder / "calendars.json", "{}");
  const std::vector<CalendarSource> sources{
      {.kind = CalendarKind::File, .location = folder / "team.ics"},
      {.kind = CalendarKind::Folder, .location = folder / "vdir"},
      {.kind = CalendarKind::Address, .address = "https://h.example/secret-token"},
  };
  const ReadingWindow window = window_around(berlin("2026-12-14T12:00:00+01:00"));
  // The key is worked out anew from the disk at each call, so calling it after a change shows
  // whether that change is noticed.
  const auto key = [&] {
    return calendar_cache_key(window, "Europe/Berlin", folder / "calendars.json", sources,
                              folder / "cache");
  };
  const std::string first = key();
  // The path of a calendar address can be all that guards it, so the key must not carry it in
  // readable form.
  EXPECT_EQ(first.find("secret-token"), std::string::npos);
  // The window and the files are the same here; the zone's name alone has to make another key.
  EXPECT_NE(calendar_cache_key(window, "Asia/Tokyo", folder / "calendars.json", sources,
                               folder / "cache"),
            first);

  const auto file = calendar_cache_file(folder / "cache", folder / "calendars.json");
  // The line break inside the answer shows that what is read back does not stop at the first line.
  keep_answer(file, first, "{\"calendars\":[],\n\"events\":[]}");
  EXPECT_EQ(read_cached_answer(file, first), "{\"calendars\":[],\n\"events\":[]}");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::directory_iterator(folder / "cache")->path(), file);  // no leftovers

  // Each change makes another key, and the kept answer no longer serves.
  const std::vector<std::function<void()>> changes = {
      [&] { write_file(folder / "team.ics", "BEGIN:VCALENDAR\nEND:VCALENDAR\n"); },
      [&] { write_file(folder / "vdir/new.ics", "BEGIN:VCALENDAR\n"); },
      [&] { std::filesystem::create_directories(folder / "cache/addresses"); },
      [&] { write_file(folder / "calendars.json", "{ }"); },
  };
  // The changes pile up, and each key is compared with the one just before it, so a change that
  // went unnoticed would repeat the previous key and fail at its own index. The rewritten files
  // also change in length, team.ics from 16 to 30 bytes and calendars.json from 2 to 3, so they
  // differ even when two writes fall on one tick of the file clock.
  std::string previous = first;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    const std::string next = key();
    EXPECT_NE(next, previous) << i;
    EXPECT_EQ(read_cached_answer(file, next), std::nullopt) << i;
    previous = next;
  }
}

// A one-shot status reads the kept answer through a small buffer: lines that straddle its edge,
// a line longer than all of it and a key longer than it give what the whole text gives.
TEST(CalendarCache, AStatusRunReadsTheKeptLinesItShowsAsTheWholeTextGivesThem) {
  TempFolder folder;
  const auto file = calendar_cache_file(folder / "cache", folder / "calendars.json");
  std::vector<CalendarEvent> events;
  // Event i starts 25 * i minutes after 06:00 and lasts 40 to 100 minutes, so neighbours overlap
  // and several can be in progress at once. The descriptions grow from 700 to 2883 bytes, which
  // makes the line ends fall at ever different places in the buffer.
  for (int i = 0; i < 60; ++i) {
    const ZonedTime start = berlin("2026-12-14T06:00:00+01:00");
    const auto at = [&](int minutes) {
      return ZonedMillis{kBerlin, date::floor<std::chrono::milliseconds>(start.get_sys_time()) +
                                      std::chrono::minutes{minutes}};
    };
    events.push_back({.title = "Event " + std::to_string(i),
                      .description = std::string(static_cast<std::size_t>(700 + 37 * i), 'd'),
                      .editUrl = std::nullopt,
                      .start = at(25 * i),
                      .end = at(25 * i + 40 + (i % 7) * 10),
                      .free = i % 5 == 0});
  }
  // This text has to be encoded before the description of event 40 is replaced, so that the two
  // texts differ in that one line.
  const std::string plain = encode_kept_events(events);
  events[40].description = std::string(40 * 1024, 'x');  // longer than the buffer
  const std::string with_long_line = encode_kept_events(events);
  for (const auto& [text, key] : {std::pair{plain, std::string{"short key"}},
                                  std::pair{with_long_line, std::string{"short key"}},
                                  std::pair{plain, std::string(20 * 1024, 'k')}}) {
    keep_answer(file, key, text);
    // These moments lie before the first event and then among the overlapping ones. Event 40, the
    // one with the long line, starts 1000 minutes after 06:00, which is exactly 22:40.
    for (const char* moment : {"2026-12-14T05:00:00+01:00", "2026-12-14T09:10:00+01:00",
                               "2026-12-14T22:40:00+01:00", "2026-12-15T02:00:00+01:00"}) {
      const Instant now = berlin(moment).get_sys_time();
      const auto shown = read_shown_cached_events(file, key, kBerlin, now, false);
      ASSERT_TRUE(shown) << moment;
      // Without this check two empty lists would agree below and prove nothing.
      EXPECT_FALSE(shown->empty()) << moment;
      EXPECT_EQ(shown, decode_shown_kept_events(text, kBerlin, now, false)) << moment;
    }
    // The key asked for is the kept one plus a character, so a comparison that stopped at the end
    // of the kept key would wrongly match.
    EXPECT_EQ(read_shown_cached_events(file, key + "-", kBerlin, Instant{}, false), std::nullopt);
  }
  // One missing byte, the last line end, must void the whole file, even for a moment in 1970 at
  // which there would be nothing to show.
  keep_answer(file, "key", plain.substr(0, plain.size() - 1));  // cut short
  EXPECT_EQ(read_shown_cached_events(file, "key", kBerlin, Instant{}, false), std::nullopt);
}

}  // namespace
}  // namespace glimra
