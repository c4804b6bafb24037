/*
 * Checks what the status command prints for a fixed moment, as plain text, Waybar JSON, full JSON,
 * template lines and i3bar blocks. Most tests fill a Report by hand with rows, sun times and an
 * event, then compare whole rendered strings, so spacing, key order and the final newline are part
 * of the contract. The percentages of rows are given and not computed, while the event's share
 * follows from its start, its end and kNow. The PrintStatus tests instead run the command on a
 * temporary folder with a made-up environment and captured stdout, and depend on the real clock.
 */
#include "commands/status_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

#include "commands/config_commands.h"
#include "commands/i3bar_blocks.h"
#include "commands/status_template.h"
#include "glimra/time_text.h"
#include "temp_folder.h"
#include "zoned_test_support.h"

namespace glimra {
namespace {

// The zone is looked up once during static initialization and shared by pointer; kNow below uses
// it, so the two must keep this order.
const TimeZone* const kTokyo = glimra::testing::zone("Asia/Tokyo");
// Half past two on a Monday. The parse result is dereferenced unchecked, so the literal has to be
// valid RFC 3339.
const ZonedTime kNow{kTokyo, *parse_rfc3339("2025-01-06T14:30:00+09:00")};

// Parses to milliseconds and attaches the Tokyo zone whatever offset the text carries. A malformed
// literal is not reported as a test failure, because the result is dereferenced without a check.
ZonedMillis tokyo(std::string_view rfc3339) {
  return ZonedMillis{kTokyo, *parse_rfc3339_millis(rfc3339)};
}

// Builds a row whose numbers need not agree: elapsed and remaining go in as given, and the bounds
// are the same 08:00 to 23:00 for any period. The default of 3600 seconds is what prints as "1h
// left". Marker, detail and the seconds per percent keep their defaults, which the JSON tests
// expect as null, null and 0.0.
ProgressRow row(Period period, std::string title, double elapsed, double remaining = 3600) {
  ProgressRow result;
  result.period = period;
  result.title = std::move(title);
  result.elapsed = elapsed;
  result.remainingSeconds = remaining;
  result.bounds =
      LocalInterval{tokyo("2025-01-06T08:00:00+09:00"), tokyo("2025-01-06T23:00:00+09:00")};
  return result;
}

// A life row without a birth date: the detail text stands where the percentage and time left would
// be, and the bounds stay unset, which the JSON writes as empty strings.
ProgressRow unconfigured_life() {
  ProgressRow life;
  life.period = Period::Life;
  life.title = "Life";
  life.detail = "Not configured";
  return life;
}

// Holds the data that a rendering needs, so that a test can change one part and render again. Each
// call to waybar or text builds fresh inputs from the current fields.
struct Report {
  Settings settings;
  ProgressSnapshot snapshot;
  std::optional<CalendarEvent> event;

  // The event goes in as a pointer into this report's optional, or null when there is none. The
  // report must outlive the inputs, and its event must not be reset while they are in use.
  StatusInputs inputs() const {
    return {settings, snapshot, event ? &*event : nullptr, kNow, kNow};
  }
  StatusText waybar() const { return render_status_waybar(inputs()); }
  std::string text() const { return render_status_text(inputs()); }
};

// kNow falls in the middle of this hour, so the event is at 50%. The title has 25 characters, more
// than the 16 of the text report's title column, and the negative id shows that the JSON keeps the
// sign.
CalendarEvent event_from_14_to_15() {
  return {"A rather long event title", "desc", std::nullopt,
          ZonedMillis{kTokyo, *parse_rfc3339_millis("2025-01-06T14:00:00+09:00")},
          ZonedMillis{kTokyo, *parse_rfc3339_millis("2025-01-06T15:00:00+09:00")}, -4};
}

// One fraction is rounded in three ways: 0.425 gives 42% in the text (half to even), 43 in the
// percentage field (half away from zero) and 42.5% in the tooltip.
TEST(WaybarLine, RoundsTextToEvenAndPercentageAwayFromZero) {
  struct Case {
    double elapsed;
    std::string expected;
  };
  // The class follows the unrounded fraction: 0.3299 is early and 0.33 is middle though both show
  // 33%, and 0.6696 is still middle while 0.67 is late. The percentage field is capped at 255, but
  // the text goes on to 300%. A NaN has to yield valid JSON, with 0 as the number and "nan" only
  // inside strings.
  const Case cases[] = {
      {0.425, R"({"class":"middle","percentage":43,"text":"⌛ 42%","tooltip":"Day: 42.5%"})"},
      {0.6696, R"({"class":"middle","percentage":67,"text":"⌛ 67%","tooltip":"Day: 67.0%"})"},
      {0.3299, R"({"class":"early","percentage":33,"text":"⌛ 33%","tooltip":"Day: 33.0%"})"},
      {0.33, R"({"class":"middle","percentage":33,"text":"⌛ 33%","tooltip":"Day: 33.0%"})"},
      {0.67, R"({"class":"late","percentage":67,"text":"⌛ 67%","tooltip":"Day: 67.0%"})"},
      {3.0, R"({"class":"late","percentage":255,"text":"⌛ 300%","tooltip":"Day: 300.0%"})"},
      {std::numeric_limits<double>::quiet_NaN(),
       R"({"class":"late","percentage":0,"text":"⌛ nan%","tooltip":"Day: nan%"})"},
  };
  for (const auto& c : cases) {
    Report report;
    report.snapshot.rows = {row(Period::Day, "Day", c.elapsed)};
    EXPECT_EQ(report.waybar().text, c.expected + "\n") << c.elapsed;
  }
}

TEST(WaybarLine, SourceIsTheChosenPeriodThenDayThenTheFirstRow) {
  Report report;
  // The chosen source is last in the list and the fallback of last resort is first, so each
  // pop_back removes the row that was just preferred: the week's 30%, then the day's 20%, then the
  // month's 10%.
  report.settings.macOS.statusItemSource = "week";
  report.snapshot.rows = {row(Period::Month, "January", 0.1), row(Period::Day, "Day", 0.2),
                          row(Period::Week, "Week 2", 0.3)};
  EXPECT_NE(report.waybar().text.find("\"text\":\"⌛ 30%\""), std::string::npos);
  report.snapshot.rows.pop_back();
  EXPECT_NE(report.waybar().text.find("\"text\":\"⌛ 20%\""), std::string::npos);
  report.snapshot.rows.pop_back();
  EXPECT_NE(report.waybar().text.find("\"text\":\"⌛ 10%\""), std::string::npos);
  report.snapshot.rows.clear();
  // Without rows there is nothing to fall back on, so the result carries an error and its text
  // stays empty, without even a newline.
  EXPECT_EQ(report.waybar().error, "the selected Waybar source is not visible");
  EXPECT_EQ(report.waybar().text, "");
}

// An unconfigured row shows its detail in the tooltip in place of a percentage. The event adds its
// own share to the bar text after two spaces, and a last line to the tooltip, where its long title
// is not cut.
TEST(WaybarLine, UnconfiguredLifeAndEventInTheTooltip) {
  Report report;
  report.snapshot.rows = {row(Period::Day, "Day", 0.5), unconfigured_life()};
  report.event = event_from_14_to_15();
  EXPECT_EQ(report.waybar().text,
            R"({"class":"middle","percentage":50,"text":"⌛ 50%  📅 50%",)"
            R"("tooltip":"Day: 50.0%\nLife: Not configured\nA rather long event title: 50.0%"})"
            "\n");
}

TEST(StatusText, PadsTitlesByCodePointsAndAddsSunlightAfterTheDay) {
  Report report;
  // "Wöche 2" has 7 code points but 8 bytes, so padding by bytes would shift its percentage one
  // column left. The remaining times are 552600 s / 86400 = 6.4 days and 29520 s = 8h 12m.
  report.snapshot.rows = {row(Period::Week, "Wöche 2", 0.086, 552600),
                          row(Period::Day, "Day", 0.42, 29520), unconfigured_life()};
  // The sun times come from the snapshot and not from a row, yet their line is expected right
  // after the day's and before Life. The quarter second of the sunrise is dropped, since the text
  // shows minutes.
  report.snapshot.sun = SunTimes{tokyo("2025-01-06T06:51:00.250+09:00"),
                                 tokyo("2025-01-06T16:45:00+09:00"), 0.0, 0.58};
  report.event = event_from_14_to_15();
  // Titles fill 16 columns and the percentage is right-aligned in the next 8. A title longer than
  // 16 is printed whole and pushes its percentage to the right.
  EXPECT_EQ(report.text(),
            "Glimra · Monday, Jan 6 · 14:30\n"
            "Wöche 2             8.6%  6.4 days left\n"
            "Day                42.0%  8h 12m left\n"
            "Sunlight         06:51 – 16:45\n"
            "Life             Not configured\n"
            "A rather long event title   50.0%  14:00 – 15:00\n");
}

// A calendar invitation's title is text from whoever sent it: an escape sequence in it must not
// reach the terminal (OSC 52 writes the clipboard) and a line break must not split the event's
// line or the tooltip. Each control character becomes one space, and pads as one character.
TEST(StatusReport, AnEventTitleKeepsToItsLineWithoutControlCharacters) {
  // "Stand\r\nup\tnow" becomes 13 characters, so three spaces pad it to 16 before the percentage
  // field. The backslash that ends the second title is printable and stays: single in the text,
  // doubled in the tooltip by JSON escaping. That title's literal is split before "Copy" because
  // \x07 would otherwise take the C as another hex digit.
  const struct {
    std::string_view title;
    std::string_view text_line;  // the event's line of the text report
    std::string_view tooltip;    // the event's line of the Waybar tooltip, as JSON writes it
  } cases[] = {
      {.title = "Réview\x1b[31m!\x1b[0m",
       .text_line = "Réview [31m! [0m   50.0%  14:00 – 15:00\n",
       .tooltip = "Réview [31m! [0m: 50.0%"},
      {.title = "\x1b]52;c;cm0gLXJmIH4=\x07"
                "Copy\x1b]52;c;eA==\x1b\\",
       .text_line = " ]52;c;cm0gLXJmIH4= Copy ]52;c;eA== \\   50.0%  14:00 – 15:00\n",
       .tooltip = R"( ]52;c;cm0gLXJmIH4= Copy ]52;c;eA== \\: 50.0%)"},
      {.title = "Stand\r\nup\tnow",
       .text_line = "Stand  up now      50.0%  14:00 – 15:00\n",
       .tooltip = "Stand  up now: 50.0%"},
      {.title = "\u009b31mLoud\u2028Line\u2029\x7f",
       .text_line = " 31mLoud Line      50.0%  14:00 – 15:00\n",
       .tooltip = " 31mLoud Line  : 50.0%"},
  };
  for (const auto& c : cases) {
    Report report;
    report.snapshot.rows = {row(Period::Day, "Day", 0.5)};
    report.event = event_from_14_to_15();
    report.event->title = c.title;
    EXPECT_EQ(report.text(),
              "Glimra · Monday, Jan 6 · 14:30\n"
              "Day                50.0%  1h left\n" +
                  std::string(c.text_line))
        << c.title;
    EXPECT_EQ(report.waybar().text,
              R"({"class":"middle","percentage":50,"text":"⌛ 50%  📅 50%",)"
              R"("tooltip":"Day: 50.0%\n)" +
                  std::string(c.tooltip) + "\"}\n")
        << c.title;
  }
}

// Compares the whole document, so key order, indentation and number format all count: 1e-7 stays
// in exponent form and whole doubles keep their ".0". Absent values are written as null and not
// left out.
TEST(StatusJson, SortsKeysAndWritesNullsAndEvent) {
  Report report;
  ProgressRow year = row(Period::Year, "Year 2025", 1e-7, 86400);
  year.marker = 0.25;
  // Differs from kNow by its milliseconds, which shows that "generatedAt" is taken from the
  // snapshot and not from the inputs' own time.
  report.snapshot.generatedAt = ZonedTime{kTokyo, *parse_rfc3339("2025-01-06T14:30:00.123+09:00")};
  report.snapshot.rows = {year};
  report.event = event_from_14_to_15();
  EXPECT_EQ(render_status_json(report.inputs()), R"({
  "currentEvent": {
    "description": "desc",
    "editUrl": null,
    "elapsed": 0.5,
    "end": "2025-01-06T15:00:00+09:00",
    "id": -4,
    "start": "2025-01-06T14:00:00+09:00",
    "title": "A rather long event title"
  },
  "generatedAt": "2025-01-06T14:30:00.123+09:00",
  "rows": [
    {
      "detail": null,
      "elapsed": 1e-7,
      "end": "2025-01-06T23:00:00+09:00",
      "marker": 0.25,
      "onePercentSeconds": 0.0,
      "period": "year",
      "remainingSeconds": 86400.0,
      "start": "2025-01-06T08:00:00+09:00",
      "title": "Year 2025"
    }
  ],
  "solar": null
}
)");
}

// Someone sharing their screen hides every title; a private event is never named outside the
// view, and its description (which would name it too) is left out of the JSON.
TEST(HiddenTitles, EveryStatusFormatShowsBusy) {
  // Either setting alone is enough to replace the title with "Busy"; the first case shows that the
  // real title appears when neither is set.
  const struct {
    std::string_view name;
    bool hide_titles;
    bool is_private;
    std::string_view title;
  } cases[] = {
      {.name = "shown", .hide_titles = false, .is_private = false, .title = "Review"},
      {.name = "hidden titles", .hide_titles = true, .is_private = false, .title = "Busy"},
      {.name = "private event", .hide_titles = false, .is_private = true, .title = "Busy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Report report;
    report.snapshot.rows = {row(Period::Day, "Day", 0.5)};
    report.event = event_from_14_to_15();
    report.event->title = "Review";
    report.event->is_private = c.is_private;
    // Copied after is_private is set, so the next event is private in the same case as the current
    // one. It starts ten minutes after kNow, which gives the "10.0 min" below.
    CalendarEvent next = *report.event;
    next.title = "Retro";
    next.start = tokyo("2025-01-06T14:40:00+09:00");
    next.end = tokyo("2025-01-06T15:40:00+09:00");
    // The inputs point at the report's event and at the local next event, so both have to stay
    // alive through the renderings below.
    StatusInputs inputs = report.inputs();
    inputs.next_event = &next;
    inputs.display.hide_titles = c.hide_titles;
    const std::string title{c.title};
    const std::string next_title = c.title == "Busy" ? "Busy" : "Retro";

    // The padding is written out by hand and works for these short ASCII titles; one of more than
    // 16 characters would make the unsigned subtraction wrap around.
    EXPECT_EQ(render_status_text(inputs), "Glimra · Monday, Jan 6 · 14:30\n"
                                          "Day                50.0%  1h left\n" +
                                              title + std::string(16 - title.size(), ' ') +
                                              "   50.0%  14:00 – 15:00\n");
    const std::string json = render_status_json(inputs);
    EXPECT_NE(json.find("\"title\": \"" + title + "\""), std::string::npos) << json;
    // The description must be missing exactly when the title is hidden: both sides of the
    // comparison flip together, so the shown case also proves that it is normally there.
    EXPECT_EQ(json.find("\"desc\"") == std::string::npos, title == "Busy") << json;
    EXPECT_EQ(render_status_waybar(inputs).text,
              R"({"class":"middle","percentage":50,"text":"⌛ 50%  📅 50%","tooltip":"Day: 50.0%\n)" +
                  title + ": 50.0%\"}\n");
    const auto line_template = parse_status_template("{event} then {next} in {next.in}");
    ASSERT_TRUE(line_template.has_value());
    EXPECT_EQ(render_status_template(*line_template, inputs),
              title + " then " + next_title + " in 10.0 min\n");
    EXPECT_EQ(render_i3bar_blocks(inputs),
              R"([{"color":"#fabd2f","full_text":"Day 50%","name":"day","short_text":"50%"},)"
              R"({"color":"#fabd2f","full_text":")" +
                  title + R"( 50%","name":"event","short_text":"50%"},)"
                          R"({"color":"#fabd2f","full_text":"Next: )" +
                  next_title + R"( in 10.0 min","name":"next","short_text":"10.0 min"}])" +
                  "\n");
  }
}

// TZ and the calendar tool's PATH are the ones of the environment passed in, so one process can
// report for any zone.
TEST(PrintStatus, ZoneAndCalendarToolComeFromTheEnvironment) {
  // The temporary folder is the whole PATH, so the calendar tool that is found is this script. Its
  // event runs from 2000 to 2100 because print_status reads the real clock, and the event has to
  // be the current one whenever the test runs.
  testing::TempFolder folder;
  testing::write_script(folder / "yat",
                        "#!/bin/sh\n"
                        "echo '{\"data\": [{\"id\": 5, \"title\": \"Century\", "
                        "\"starts_at\": \"2000-01-01T00:00:00Z\", "
                        "\"ends_at\": \"2100-01-01T00:00:00Z\"}]}'\n");
  struct Case {
    std::string_view tz;
    std::string_view offset;
  };
  // POSIX TZ strings count westward, so "UTC+3" lies three hours behind UTC and must print as
  // -03:00.
  for (const Case c : {Case{.tz = "Asia/Tokyo", .offset = "+09:00"},
                       Case{.tz = "UTC+3", .offset = "-03:00"}}) {
    const Environment environment = fixed_environment(
        {{"TZ", std::string{c.tz}}, {"PATH", folder.path().string()}});
    ::testing::internal::CaptureStdout();
    // No config.json is written in this test, so it also covers a report without a settings file.
    const auto printed = print_status(folder / "config.json", command::Status{StatusFormat::Json}, environment);
    const std::string json = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(printed) << printed.error();
    constexpr std::string_view kKey = "\"generatedAt\": \"";
    const std::size_t key = json.find(kKey);
    ASSERT_NE(key, std::string::npos) << json;
    const std::size_t start = key + kKey.size();
    // Cuts out the value between its quotes. Only the offset at its end is checked, as the time
    // itself changes with each run.
    const std::string generated_at = json.substr(start, json.find('"', start) - start);
    EXPECT_TRUE(generated_at.ends_with(c.offset)) << generated_at;
    EXPECT_NE(json.find("\"title\": \"Century\""), std::string::npos) << json;
  }
}

// The report does not keep the check-in log, but judges it as every command does: a broken
// entry at the end of a full log ends it with the message `config show` gives, before anything
// is written.
TEST(PrintStatus, RefusesABrokenCheckInAsConfigShowDoes) {
  testing::TempFolder folder;
  const auto path = folder / "config.json";
  // Writes `good` valid entries, each followed by a comma, and then `last`, so the log holds good
  // + 1 entries: 499 gives a full log of 500 and 500 goes one over the limit.
  const auto file_ending_with = [](std::string_view last, int good) {
    std::string text = R"({"awareness": {"checks": [)";
    for (int i = 0; i < good; ++i) text += R"({"timestamp": 1700000000.5, "source": "day"}, )";
    return text + std::string(last) + "]}}";
  };
  struct Case {
    std::string text;
    std::string_view message;  // empty: the reader's detail, held to config show's
  };
  // The broken entry comes last, so a reader that stopped early or skipped the log would miss it.
  // In the third case each entry is valid and only the count of 501 is refused.
  const Case cases[] = {
      {.text = file_ending_with(R"({"timestamp": -0.5, "source": "day"})", 499),
       .message = "awareness checks must have a valid timestamp and source"},
      {.text = file_ending_with(R"({"timestamp": 1e9, "source": "\u0009"})", 499),
       .message = "awareness checks must have a valid timestamp and source"},
      {.text = file_ending_with(R"({"timestamp": 1e9, "source": "day"})", 500),
       .message = "awareness.checks must contain at most 500 items"},
      {.text = file_ending_with(R"({"timestamp": 1e9, "source": null})", 499), .message = ""},
  };
  const Environment environment = fixed_environment({{"TZ", "Asia/Tokyo"}, {"PATH", ""}});
  for (const Case& c : cases) {
    testing::write_file(path, c.text);
    for (const StatusFormat format : {StatusFormat::Text, StatusFormat::Json, StatusFormat::Waybar}) {
      ::testing::internal::CaptureStdout();
      const auto shown = config_show(path);
      const std::string config_output = ::testing::internal::GetCapturedStdout();
      ::testing::internal::CaptureStdout();
      const auto printed = print_status(path, command::Status{format}, environment);
      // Both captures are ended before the assertions, since a failed ASSERT returns at once and
      // would leave stdout redirected.
      const std::string status_output = ::testing::internal::GetCapturedStdout();
      ASSERT_FALSE(shown) << config_output.substr(0, 200);
      ASSERT_FALSE(printed) << status_output;
      EXPECT_EQ(printed.error(), shown.error());
      if (!c.message.empty()) {
        EXPECT_EQ(printed.error(), c.message);
      }
      EXPECT_EQ(status_output, "");
    }
    // A refused file has to stay as it was, byte for byte, after both commands have read it.
    EXPECT_EQ(testing::read_file(path), c.text);
  }
}

// The snapshot keeps its times typed; the JSON writes them in the zone they carry, with the
// clock's own fraction for "now" and none for whole seconds.
TEST(StatusJson, WritesTimesWithTheirOffsetAndFraction) {
  // An offset with a quarter hour would expose code that handles whole hours only: 05:15 UTC has
  // to come out as 11:00.
  const TimeZone* kathmandu = glimra::testing::zone("Asia/Kathmandu");  // +05:45
  const auto local = [&](std::string_view rfc3339) {
    return ZonedMillis{kathmandu, *parse_rfc3339_millis(rfc3339)};
  };
  Report report;
  report.snapshot.generatedAt =
      ZonedTime{kathmandu, *parse_rfc3339("2025-01-06T05:15:00.123456789Z")};
  // With a remaining time of zero, the JSON must still write 0.0 and not null.
  ProgressRow day = row(Period::Day, "Day", 0.25, 0);
  day.bounds = LocalInterval{local("2025-01-06T02:15:00Z"), local("2025-01-06T16:15:00Z")};
  report.snapshot.rows = {day, unconfigured_life()};
  report.snapshot.sun =
      SunTimes{local("2025-01-06T01:12:34.5Z"), local("2025-01-06T11:50:00Z"), 0.0, 0.5};
  // The zone comes from each time itself, as the inputs' kNow is in Tokyo. The fraction keeps nine
  // digits for the clock's nanoseconds, while the half second of the sunrise is written as .500
  // and whole seconds have none.
  EXPECT_EQ(render_status_json(report.inputs()), R"({
  "currentEvent": null,
  "generatedAt": "2025-01-06T11:00:00.123456789+05:45",
  "rows": [
    {
      "detail": null,
      "elapsed": 0.25,
      "end": "2025-01-06T22:00:00+05:45",
      "marker": null,
      "onePercentSeconds": 0.0,
      "period": "day",
      "remainingSeconds": 0.0,
      "start": "2025-01-06T08:00:00+05:45",
      "title": "Day"
    },
    {
      "detail": "Not configured",
      "elapsed": 0.0,
      "end": "",
      "marker": null,
      "onePercentSeconds": 0.0,
      "period": "life",
      "remainingSeconds": 0.0,
      "start": "",
      "title": "Life"
    }
  ],
  "solar": {
    "sunrise": "2025-01-06T06:57:34.500+05:45",
    "sunriseFraction": 0.0,
    "sunset": "2025-01-06T17:35:00+05:45",
    "sunsetFraction": 0.5
  }
}
)");
}

}  // namespace
}  // namespace glimra
