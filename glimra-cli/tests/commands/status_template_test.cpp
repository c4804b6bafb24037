/*
 * Checks the template language of custom status lines in its two steps: parse_status_template
 * accepts or refuses the text, and render_status_template fills the parsed form for one moment.
 * Unlike hand-made rows, the snapshots here are computed from settings, so the expected
 * percentages depend on the calendar, the waking day and the location. The helper `line` joins
 * both steps for tests without a next event.
 */
#include "commands/status_template.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "zoned_test_support.h"

namespace glimra {
namespace {

const TimeZone* const kTokyo = glimra::testing::zone("Asia/Tokyo");

// The literal must be valid, as the parse result is dereferenced unchecked.
ZonedMillis tokyo(std::string_view rfc3339) {
  return ZonedMillis{kTokyo, *parse_rfc3339_millis(rfc3339)};
}

// A Monday afternoon with a waking day from 08:00 to 23:00: 6.5 of its 15 hours have run.
const ZonedTime kNow = glimra::testing::at("Asia/Tokyo", "2025-01-06T14:30:00+09:00");

// Turns on what the placeholders may need: a waking day, a location for the sun times and a birth
// date for life. The rest keeps its defaults, under which {source} gives the day.
Settings full_settings() {
  Settings settings;
  settings.day = {"08:00", "23:00"};
  settings.solar = {true, 35.68, 139.69};
  settings.life.birthDate = "1990-04-01";
  return settings;
}

// An event that kNow halves, so it is at 50% with 30.0 min left.
CalendarEvent review(std::string title = "Review") {
  return {std::move(title),
          std::nullopt,
          std::nullopt,
          tokyo("2025-01-06T14:00:00+09:00"),
          tokyo("2025-01-06T15:00:00+09:00"),
          1};
}

// Throws on a failure because the ASSERT macros need a function that returns void; GoogleTest
// reports the exception as a failure of the calling test. A null event pointer stands for no
// current event.
std::string line(std::string_view text, const Settings& settings,
                 const std::optional<CalendarEvent>& event) {
  const auto parsed = parse_status_template(text);
  if (!parsed) throw std::runtime_error(parsed.error());
  const auto snapshot = compute_snapshot(settings, kNow);
  if (!snapshot) throw std::runtime_error(snapshot.error());
  return render_status_template(*parsed,
                                {settings, *snapshot, event ? &*event : nullptr, kNow, kNow});
}

TEST(StatusTemplate, FillsEveryPlaceholder) {
  // The plain name rounds to a whole percent and .pct keeps one decimal for periods: 6.5 of 15
  // hours is 43% and 43.3%. The week starts on Monday at midnight, so 14.5 of 168 hours is 8.6%.
  // Doubled braces print one brace and are not read as a placeholder.
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"{day} {day.pct} {day.left} {day.title}", "43% 43.3% 8h 30m Day"},
      {"{week} {week.pct} {week.left} {week.title}", "9% 8.6% 6.4 days Week 2"},
      {"{month} {month.pct} {month.title}", "18% 18.1% January"},
      {"{quarter} {quarter.pct} {quarter.title}", "6% 6.2% Quarter Q1"},
      {"{year} {year.pct} {year.left} {year.title}", "2% 1.5% 11mo 25d Year 2025"},
      {"{life.title} {life.pct}", "Life 41.4%"},
      {"{source} {source.pct} {source.left} {source.title}", "43% 43.3% 8h 30m Day"},
      {"{event} {event.title} {event.pct} {event.left}", "Review Review 50% 30.0 min"},
      {"{sunrise}\u2013{sunset}", "06:51\u201316:42"},
      {"{time} {date}", "14:30 Monday, Jan 6"},
      {"{{day}} is {day}, }}{{", "{day} is 43%, }{"},
      {"", ""},
      {"no placeholder", "no placeholder"},
  };
  for (const auto& c : cases) {
    // The newline is added to each line, so an empty template still prints one.
    EXPECT_EQ(line(c.text, full_settings(), review()), std::string{c.line} + '\n') << c.text;
  }
}

TEST(StatusTemplate, WhatTheMomentLacksIsEmpty) {
  Settings settings = full_settings();
  settings.visible = {Period::Week, Period::Life};
  settings.solar.enabled = false;
  settings.life.birthDate.reset();
  settings.macOS.statusItemSource = "month";  // not visible: the day is not either, so the week
  // The bars and brackets make empty values visible: known placeholders without data vanish and
  // the literal text around them stays.
  EXPECT_EQ(line("[{day}|{day.left}|{day.title}|{event}|{event.pct}|{event.left}|{sunrise}]",
                 settings, std::nullopt),
            "[||||||]\n");
  // An unconfigured life row still has its title, but its percentage and time left are empty.
  EXPECT_EQ(line("[{life}|{life.left}|{life.title}|{source.title}]", settings, std::nullopt),
            "[||Life|Week 2]\n");
}

TEST(StatusTemplate, TheNextEventsPlaceholders) {
  CalendarEvent retro = review("Retro\nnow");
  // From 14:30 to 15:35 is 65 minutes, printed as "1h 5m". The line break in the title becomes a
  // space.
  retro.start = tokyo("2025-01-06T15:35:00+09:00");
  retro.end = tokyo("2025-01-06T16:00:00+09:00");
  retro.calendar = "Team";
  const auto parsed = parse_status_template("[{next}|{next.in}|{next.start}|{next.calendar}]");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const Settings settings = full_settings();
  const auto snapshot = compute_snapshot(settings, kNow);
  ASSERT_TRUE(snapshot.has_value());
  // Parses and computes once and varies only the next event. The lambda captures the template,
  // settings and snapshot by reference, so it must not outlive them.
  const auto line_with = [&](const CalendarEvent* next) {
    return render_status_template(*parsed, {.settings = settings,
                                            .snapshot = *snapshot,
                                            .current_event = nullptr,
                                            .now = kNow,
                                            .printed_at = kNow,
                                            .next_event = next});
  };
  EXPECT_EQ(line_with(&retro), "[Retro now|1h 5m|15:35|Team]\n");
  retro.calendar.reset();  // the tool's events have no calendar
  EXPECT_EQ(line_with(&retro), "[Retro now|1h 5m|15:35|]\n");
  EXPECT_EQ(line_with(nullptr), "[|||]\n");
}

TEST(StatusTemplate, AnEventTitleStaysOnOneLine) {
  // The tab and the DEL become one space each, hence the two spaces before the exclamation mark;
  // they are not merged.
  EXPECT_EQ(line("> {event} <", full_settings(), review("Stand\nup\t\x7f!")), "> Stand up  ! <\n");
  EXPECT_EQ(line("> {event} <", full_settings(), review("\u009b2J\x1b]52;c;eA==\x07\u2028!")),
            ">  2J ]52;c;eA==  ! <\n");
}

TEST(StatusTemplate, RefusesWhatItCannotRead) {
  // --help does not list the placeholders; the hint says where they are.
  const std::string hint = "\nThe placeholders are listed under STATUS LINES in `man glimra`.";
  // Names are matched exactly, with case and inner spaces, and a suffix must suit its name. In
  // "{day {week}" the error quotes only "{day ", up to the next opening brace. In "{day}}" the
  // placeholder closes at the first brace, so the second one is left alone.
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {"{dya}", "unknown placeholder in the template: {dya}"},
      {"{}", "unknown placeholder in the template: {}"},
      {"{Day}", "unknown placeholder in the template: {Day}"},
      {"{day.pct.left}", "unknown placeholder in the template: {day.pct.left}"},
      {"{day.}", "unknown placeholder in the template: {day.}"},
      {"{sunrise.pct}", "unknown placeholder in the template: {sunrise.pct}"},
      {"{next.pct}", "unknown placeholder in the template: {next.pct}"},
      {"{next.left}", "unknown placeholder in the template: {next.left}"},
      {"{ day }", "unknown placeholder in the template: { day }"},
      {"{day", "unclosed brace in the template: {day"},
      {"{day {week}", "unclosed brace in the template: {day "},
      {"ends in {", "unclosed brace in the template: {"},
      {"{day}}", "a closing brace without an opening one in the template (write }} for a brace)"},
      {"}", "a closing brace without an opening one in the template (write }} for a brace)"},
  };
  for (const auto& c : cases) {
    // Equality with std::unexpected holds only if parsing failed with this very message, so a
    // template that is wrongly accepted fails here too.
    EXPECT_EQ(parse_status_template(c.text), std::unexpected(c.message + hint)) << c.text;
  }
}

}  // namespace
}  // namespace glimra
