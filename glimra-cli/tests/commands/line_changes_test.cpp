#include "commands/line_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/i3bar_blocks.h"
#include "commands/status_report.h"
#include "commands/status_template.h"
#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

const TimeZone* const kBerlin = testing::zone("Europe/Berlin");

Instant instant(std::string_view rfc3339) {
  return testing::at("Europe/Berlin", rfc3339).get_sys_time();
}

CalendarEvent event(std::string title, std::string_view start, std::string_view end) {
  return {.title = std::move(title),
          .description = std::nullopt,
          .editUrl = std::nullopt,
          .start = ZonedMillis{kBerlin, date::floor<milliseconds>(instant(start))},
          .end = ZonedMillis{kBerlin, date::floor<milliseconds>(instant(end))}};
}

// An event of any year the calendar allows, beyond the clock's nanoseconds too (1677 to 2262).
CalendarEvent event_of_any_year(std::string title, std::string_view start, std::string_view end) {
  return {.title = std::move(title),
          .description = std::nullopt,
          .editUrl = std::nullopt,
          .start = ZonedMillis{kBerlin, *parse_rfc3339_millis(start)},
          .end = ZonedMillis{kBerlin, *parse_rfc3339_millis(end)}};
}

ProgressSnapshot snapshot_at(const Settings& settings, Instant t) {
  auto snapshot = compute_snapshot(settings, ZonedTime{kBerlin, t});
  if (!snapshot) throw std::runtime_error(snapshot.error());
  return *std::move(snapshot);
}

// A line a watch writes: made from the inputs of a moment, and what of the moment it shows.
struct LineFormat {
  std::string_view name;
  std::function<std::string(const StatusInputs&)> render;
  std::function<ShownParts(const StatusInputs&)> shown;
};

LineFormat template_format(std::string_view name, std::string_view text) {
  auto parsed = parse_status_template(text);
  if (!parsed) throw std::runtime_error(parsed.error());
  return {name,
          [line_template = *parsed](const StatusInputs& inputs) {
            return render_status_template(line_template, inputs);
          },
          [line_template = *parsed](const StatusInputs& inputs) {
            return template_shown_parts(line_template, inputs);
          }};
}

// Every format a watch can write, and templates that together use every placeholder that moves
// with the clock.
const std::vector<LineFormat>& line_formats() {
  static const std::vector<LineFormat> formats = {
      {"waybar", [](const StatusInputs& inputs) { return render_status_waybar(inputs).text; },
       waybar_shown_parts},
      {"i3bar", render_i3bar_blocks, i3bar_shown_parts},
      template_format("template of whole numbers", "{day} {source} {event.pct} {life}"),
      template_format("template of tenths", "{week.pct} {source.pct} {quarter.pct}"),
      template_format("template of times left", "{day.left} {event.left} {month.left} {event}"),
      template_format("template with the clock", "{time} {date} {sunrise} {week.title}"),
      // With the clock, so that a window without events still changes the line.
      template_format("template of the next event", "{next} in {next.in} at {next.start} {time}"),
  };
  return formats;
}

// The inputs of the moment `t`, as a watch makes them.
StatusInputs inputs_at(const Settings& settings, const ProgressSnapshot& snapshot,
                       const std::vector<CalendarEvent>& events, Instant t) {
  const ZonedTime now{kBerlin, t};
  return {.settings = settings,
          .snapshot = snapshot,
          .current_event = find_current_event(events, t),
          .now = now,
          .printed_at = now,
          .next_event = find_next_event(events, t),
          .display = {.next_event_minutes = 20}};
}

// The line `format` writes at `t`, and the next moment it can change.
std::string line_at(const LineFormat& format, const Settings& settings,
                    const std::vector<CalendarEvent>& events, Instant t) {
  const ProgressSnapshot snapshot = snapshot_at(settings, t);
  return format.render(inputs_at(settings, snapshot, events, t));
}

Instant next_change(const LineFormat& format, const Settings& settings,
                    const std::vector<CalendarEvent>& events, Instant t) {
  const ProgressSnapshot snapshot = snapshot_at(settings, t);
  const ShownParts shown = format.shown(inputs_at(settings, snapshot, events, t));
  return next_line_change(shown, settings, snapshot, events);
}

struct Window {
  std::string_view name;
  Settings settings;
  std::string_view from;
  minutes length;
  std::vector<CalendarEvent> events;
};

Settings with_day(std::string start, std::string end) {
  Settings settings;
  settings.day.start = std::move(start);
  settings.day.end = std::move(end);
  return settings;
}

// Walks from one announced moment to the next across the window, holding the line against the
// one-shot writer every second in between and just before each moment: no change may come more
// than a millisecond before the moment that announces it (the announced moment is the
// millisecond after a crossing, since rounding may place the change on either), and few moments
// may pass without a change.
void walk(const Window& window, const LineFormat& format) {
  SCOPED_TRACE(window.name);
  SCOPED_TRACE(format.name);
  const auto& settings = window.settings;
  const auto line = [&](Instant t) { return line_at(format, settings, window.events, t); };
  const Instant end = instant(window.from) + window.length;
  int moments = 0;
  int changes = 0;
  for (Instant t = instant(window.from); t < end; ++moments) {
    const Instant next = next_change(format, settings, window.events, t);
    ASSERT_GT(next, t);
    const std::string here = line(t);
    for (Instant probe = date::ceil<seconds>(t); probe < next - milliseconds{1} && probe < end;
         probe += seconds{1}) {
      ASSERT_EQ(line(probe), here) << "changed at " << format_rfc3339(ZonedTime{kBerlin, probe})
                                   << " before " << format_rfc3339(ZonedTime{kBerlin, next});
    }
    if (next - milliseconds{2} > t) {
      ASSERT_EQ(line(next - milliseconds{2}), here);
    }
    if (line(next) != here) ++changes;
    t = next;
  }
  EXPECT_GT(changes, 0);
  // Rows share few steps, so most moments change the line.
  EXPECT_LE(moments, changes + changes / 2 + 3) << changes << " changes";
}

TEST(NextLineChange, NoChangeComesBeforeTheMomentAndFewMomentsChangeNothing) {
  const Window windows[] = {
      {.name = "an afternoon with two events, one starting as the other is current",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-06T13:50:00+01:00",
       .length = minutes{80},
       .events = {event("Review", "2025-01-06T14:00:00+01:00", "2025-01-06T14:40:00+01:00"),
                  event("Call", "2025-01-06T14:20:00+01:00", "2025-01-06T15:00:00+01:00"),
                  event("Tomorrow", "2025-01-07T09:00:00+01:00", "2025-01-07T10:00:00+01:00")}},
      {.name = "two events come within a day, one a minute after the other",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-06T08:58:00+01:00",
       .length = minutes{4},
       .events = {event("Tomorrow", "2025-01-07T09:00:00+01:00", "2025-01-07T10:00:00+01:00"),
                  event("Later", "2025-01-07T09:01:00+01:00", "2025-01-07T10:00:00+01:00")}},
      {.name = "a third of the day: the class turns at 33 %, between two tenths",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-06T12:55:00+01:00",
       .length = minutes{5},
       .events = {}},
      {.name = "the night the clocks go forward, with a waking day inside it",
       .settings = with_day("01:30", "03:30"),
       .from = "2025-03-30T00:30:00+01:00",
       .length = minutes{180},
       .events = {event("Night shift", "2025-03-30T01:40:00+01:00",
                        "2025-03-30T03:10:00+02:00")}},
      {.name = "midnight at the end of a month and a quarter",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-03-31T23:40:00+02:00",
       .length = minutes{40},
       .events = {}},
      {.name = "midnight in mid-month: only the day row starts again",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-15T23:50:00+01:00",
       .length = minutes{20},
       .events = {}},
      {.name = "a waking day that runs past midnight starts again",
       .settings = with_day("20:00", "02:00"),
       .from = "2025-01-06T19:40:00+01:00",
       .length = minutes{40},
       .events = {}},
      // Moments the clock cannot show are never the next one; working them out must not
      // overflow the clock's nanoseconds either (the sanitizer build holds the arithmetic).
      {.name = "events far beyond the clock's years, one in progress since year 1",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-06T13:58:00+01:00",
       .length = minutes{4},
       .events = {event_of_any_year("Era", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z"),
                  event_of_any_year("Far", "9000-01-01T09:00:00Z", "9999-06-30T10:00:00Z"),
                  event_of_any_year("Old", "1000-01-01T09:00:00Z", "1500-01-01T10:00:00Z"),
                  event("Review", "2025-01-06T14:00:00+01:00", "2025-01-06T14:01:00+01:00")}},
      {.name = "an event in progress until year 9000",
       .settings = with_day("08:00", "23:00"),
       .from = "2025-01-06T23:58:00+01:00",
       .length = minutes{4},
       .events = {event_of_any_year("Long", "2025-01-06T09:00:00Z", "9000-01-01T10:00:00Z")}},
      {.name = "the night the clocks go back",
       .settings = with_day("02:00", "02:30"),
       .from = "2025-10-26T01:50:00+02:00",
       .length = minutes{100},
       .events = {}},
  };
  for (const Window& window : windows) {
    for (const LineFormat& format : line_formats()) walk(window, format);
  }
}

TEST(NextLineChange, AnEventsEdgesAreMomentsToTheMillisecond) {
  const Settings settings = with_day("08:00", "23:00");
  const std::vector<CalendarEvent> events = {
      event("Review", "2025-01-06T14:00:00+01:00", "2025-01-06T14:00:30.250+01:00")};
  const auto next_at = [&](std::string_view t) {
    return next_change(line_formats().front(), settings, events, instant(t));
  };
  EXPECT_EQ(next_at("2025-01-06T13:59:59.999+01:00"), instant("2025-01-06T14:00:00+01:00"));
  // Half a minute long: its steps of 0.05 % are 15 ms apart, so the end is not the next moment.
  EXPECT_LT(next_at("2025-01-06T14:00:00+01:00"), instant("2025-01-06T14:00:00.100+01:00"));
  EXPECT_EQ(next_at("2025-01-06T14:00:30.249+01:00"), instant("2025-01-06T14:00:30.250+01:00"));
}

}  // namespace
}  // namespace glimra
