/*
 * Draws the history screen for a hand-made list of checks at a fixed time and compares the
 * resulting rows, cell styles and scroll offset. Test times become log timestamps through the
 * check helpers, with_checks puts them into settings, draw renders them, and content strips the
 * frame so that tests can address lines by index. Those indices depend on the data: the
 * applications section appears only if a check of today names one, and it moves the check list
 * down by three lines.
 */
#include "tui/history_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/time_text.h"
#include "zoned_test_support.h"

namespace glimra::tui {
namespace {

using Rows = std::vector<std::string>;

// Berlin is one hour ahead of UTC on the date used here, so local and UTC dates differ between
// 00:00 and 01:00 local time.
constexpr std::string_view kZone = "Europe/Berlin";
const Palette kPalette = resolve_palette(Theme::Glimra, false);
const Style kHeading{kPalette.text, true};
const Style kMuted{kPalette.muted, false};

// Seconds since the epoch, as the log stores them.
double seconds_at(std::string_view rfc3339) {
  const auto instant = parse_rfc3339(rfc3339);
  // A mistyped time in a test stops that test here instead of turning into some other timestamp.
  if (!instant) throw std::invalid_argument(std::string{rfc3339});
  // Going through milliseconds keeps fractions such as the .999 just before midnight, which whole
  // seconds would lose.
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::milliseconds>(instant->time_since_epoch())
                 .count()) /
         1000.0;
}

// Takes the raw number, so tests can also log values that no written time can express, such as NaN
// or infinity.
InteractionCheck check(double timestamp, std::string source = "day",
                       std::optional<std::string> app = std::nullopt) {
  return InteractionCheck{timestamp, std::move(source), std::move(app), std::nullopt};
}

InteractionCheck check(std::string_view rfc3339, std::string source = "day",
                       std::optional<std::string> app = std::nullopt) {
  return check(seconds_at(rfc3339), std::move(source), std::move(app));
}

Settings with_checks(std::vector<InteractionCheck> checks) {
  Settings settings;
  settings.awareness.checks = std::move(checks);
  return settings;
}

// The default clock for draw: "today" is 10 March in Berlin unless a test passes another time.
const ZonedTime kNow = testing::at(kZone, "2025-03-10T15:00:00+01:00");

struct Drawn {
  Buffer buffer;
  // The scroll offset the view really used, which can be smaller than the one asked for.
  std::uint16_t offset;
};

Drawn draw(const Settings& settings, Rect area, std::uint16_t scroll = 0,
           const ZonedTime& now = kNow) {
  // The buffer is exactly as large as the area, so its rows are the whole frame with nothing
  // around it.
  Buffer buffer(area);
  const std::uint16_t offset = draw_history_view(buffer, area, settings, kPalette, scroll, now);
  return {std::move(buffer), offset};
}

// The text inside the border and the margin, each row without its trailing blanks.
Rows content(const Buffer& buffer) {
  Rows rows = buffer_rows(buffer);
  Rows inside;
  const std::string_view left = "\u2502 ";
  const std::string_view right = " \u2502";
  // Skips the border and the blank margin row at top and bottom, so an area 16 rows high yields 12
  // lines. Adding 2 to y, rather than subtracting it from the unsigned size, keeps the test right
  // for fewer than two rows.
  for (std::size_t y = 2; y + 2 < rows.size(); ++y) {
    std::string_view row = rows[y];
    // The frame must be intact on every line; otherwise the cuts below would remove text. The
    // sizes are in bytes, which suits these cuts although the line character takes several bytes.
    if (!row.starts_with(left) || !row.ends_with(right)) throw std::logic_error(rows[y]);
    row.remove_prefix(left.size());
    row.remove_suffix(right.size());
    while (row.ends_with(' ')) row.remove_suffix(1);
    inside.emplace_back(row);
  }
  return inside;
}

// The std::string constructor repeats a single char, which is not enough for the multi-byte
// characters drawn here.
std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// One dot for each hour of the day without a check.
const std::string kNoChecks = repeat("\u00b7", 24);
const std::string kHint = "PgUp/PgDn scroll \u00b7 Home top \u00b7 h/Esc back \u00b7 q quit";

TEST(HistoryView, DrawsTheWholeFrameForOneCheck) {
  const Drawn drawn = draw(with_checks({check("2025-03-10T09:30:00+01:00", "week", "WezTerm")}),
                           Rect{0, 0, 53, 18});
  // The 14 lines of text plus 4 rows of border and margin fill the 18 rows exactly, so there is
  // nothing to scroll.
  EXPECT_EQ(drawn.offset, 0);
  auto row = [](std::string text, std::size_t columns) {
    return "\u2502 " + text + std::string(49 - columns, ' ') + " \u2502";
  };
  const Rows expected{
      "\u250c history " + repeat("\u2500", 42) + "\u2510",
      "\u2502" + std::string(51, ' ') + "\u2502",
      row("Today\u2019s checks", 14),
      row("1 times opened  \u00b7  Average gap \u2014", 32),
      row("", 0),
      row("Check-ins by hour", 17),
      row(repeat("\u00b7", 9) + "\u2588" + repeat("\u00b7", 14), 24),
      row("12 AM    6 AM     Noon     6 PM", 31),
      row("", 0),
      row("Frontmost apps at check-in", 26),
      row("WezTerm 1", 9),
      row("", 0),
      row("Check history", 13),
      row("09:30  Week \u00b7 WezTerm  First today", 34),
      row("", 0),
      row(kHint, 49),
      "\u2502" + std::string(51, ' ') + "\u2502",
      "\u2514" + repeat("\u2500", 51) + "\u2518",
  };
  EXPECT_EQ(buffer_rows(drawn.buffer), expected) << describe_buffer(drawn.buffer);

  const Buffer& b = drawn.buffer;
  EXPECT_EQ(b.cell(0, 0).style, Style{});  // border and title carry no colour
  EXPECT_EQ(b.cell(3, 0).style, Style{});
  EXPECT_EQ(b.cell(2, 2).style, kHeading);
  EXPECT_EQ(b.cell(15, 2).style, kHeading);
  EXPECT_EQ(b.cell(2, 3).style, Style{});  // the count line is plain
  EXPECT_EQ(b.cell(2, 5).style, kHeading);
  EXPECT_EQ(b.cell(2, 6).style, (Style{kPalette.accent, false}));
  // Column 25 is 2 + 23, the last hour: hours without a check have the same colour as the bar.
  EXPECT_EQ(b.cell(25, 6).style, (Style{kPalette.accent, false}));
  EXPECT_EQ(b.cell(2, 7).style, kMuted);
  EXPECT_EQ(b.cell(2, 9).style, kHeading);
  EXPECT_EQ(b.cell(2, 10).style, Style{});  // the applications line is plain
  EXPECT_EQ(b.cell(2, 12).style, kHeading);
  // "09:30" in text, "  Week · WezTerm" muted, two plain blanks, the gap muted.
  for (std::uint16_t x = 2; x < 7; ++x) EXPECT_EQ(b.cell(x, 13).style, (Style{kPalette.text}));
  for (std::uint16_t x = 7; x < 23; ++x) EXPECT_EQ(b.cell(x, 13).style, kMuted) << x;
  EXPECT_EQ(b.cell(23, 13).style, Style{});
  EXPECT_EQ(b.cell(24, 13).style, Style{});
  for (std::uint16_t x = 25; x < 36; ++x) EXPECT_EQ(b.cell(x, 13).style, kMuted) << x;
  EXPECT_EQ(b.cell(2, 15).style, kMuted);
}

TEST(HistoryView, WithoutChecksTodayShowsZeroAndNoApplications) {
  const Rows expected{
      "Today\u2019s checks",
      "0 times opened  \u00b7  Average gap \u2014",
      "",
      "Check-ins by hour",
      kNoChecks,
      "12 AM    6 AM     Noon     6 PM",
      "",
      "Check history",
      "",
      kHint,
      "",
      "",
  };
  // Just before local midnight yesterday, local midnight tomorrow (still the 10th in UTC), and
  // timestamps no clock gives: none of them is today.
  const double inf = std::numeric_limits<double>::infinity();
  // Some of these name an application, so a check wrongly taken for today would also bring up the
  // applications section.
  const Settings settings = with_checks({
      check("2025-03-09T23:59:59.999+01:00", "day", "WezTerm"),
      check("2025-03-10T23:00:00Z", "day", "WezTerm"),
      check(std::nan("")),
      check(inf),
      check(-inf),
      check(1e300),
      check(-1e300),
      check(9.3e15),  // milliseconds past the 64-bit range
      check(1e15),    // in range, but beyond every year the calendar names
      check(-1e15),
      check(9e11),  // the year 30489, far past the zone's rules
      check(-9e11),
  });
  EXPECT_EQ(content(draw(settings, Rect{0, 0, 60, 16}).buffer), expected);
  EXPECT_EQ(content(draw(Settings{}, Rect{0, 0, 60, 16}).buffer), expected);
}

TEST(HistoryView, TodayIsTheLocalDateOfTheClocksZone) {
  // 00:30 in Berlin is still the 9th in UTC.
  const Settings settings = with_checks({check("2025-03-09T23:30:00Z", "life")});
  // Without an application the lines before the list are always eight, so index 8 is the newest
  // check.
  EXPECT_EQ(content(draw(settings, Rect{0, 0, 60, 16}).buffer)[8], "00:30  Life  First today");
  // The same instant as kNow, but read in UTC: only the zone differs, and the check falls on the
  // day before.
  const ZonedTime utc_now = testing::at("UTC", "2025-03-10T14:00:00Z");
  EXPECT_EQ(content(draw(settings, Rect{0, 0, 60, 16}, 0, utc_now).buffer)[1],
            "0 times opened  \u00b7  Average gap \u2014");
}

TEST(HistoryView, ANotANumberTimestampCountsAsTheEpoch) {
  const Settings settings = with_checks({check(std::nan(""), "month")});
  // The clock is moved to the first day of the epoch, the one day on which such a check shows up.
  const ZonedTime epoch_day = testing::at("UTC", "1970-01-01T12:00:00Z");
  EXPECT_EQ(content(draw(settings, Rect{0, 0, 60, 16}, 0, epoch_day).buffer)[8],
            "00:00  Month  First today");
}

TEST(HistoryView, ChecksAreListedNewestFirstWithTheGapToTheOneBefore) {
  // Out of order in the log, as a concurrent writer may leave it.
  const Settings settings = with_checks({
      check("2025-03-10T11:05:00+01:00", "quarter"),
      check("2025-03-10T10:00:00+01:00", "year", "Terminal"),
  });
  const Rows rows = content(draw(settings, Rect{0, 0, 60, 20}).buffer);
  // Two checks have a single gap between them, 65 minutes, which is therefore also the average.
  EXPECT_EQ(rows[1], "2 times opened  \u00b7  Average gap 1h 5m");
  // One check names an application, so the list starts at index 11 instead of 8.
  EXPECT_EQ(rows[11], "11:05  Quarter  After 1h 5m");
  EXPECT_EQ(rows[12], "10:00  Year \u00b7 Terminal  First today");
}

TEST(HistoryView, SourcesOtherThanPeriodsAreUnavailable) {
  // The match is exact: "Day" with a capital is not the period "day", though the label looks the
  // same.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"day", "Day"},
      {"week", "Week"},
      {"month", "Month"},
      {"quarter", "Quarter"},
      {"year", "Year"},
      {"life", "Life"},
      {"Day", "Unavailable source"},
      {"", "Unavailable source"},
      {"yat-event:7", "Unavailable source"},
  };
  for (const auto& [source, label] : cases) {
    const Settings settings = with_checks({check("2025-03-10T08:00:00+01:00", source)});
    EXPECT_EQ(content(draw(settings, Rect{0, 0, 60, 16}).buffer)[8],
              "08:00  " + label + "  First today")
        << source;
  }
}

TEST(HistoryView, ShowsTheFourMostFrequentApplications) {
  std::vector<InteractionCheck> checks;
  const std::vector<std::pair<std::string, int>> apps{
      {"iTerm", 2}, {"Warp", 1}, {"Terminal", 3}, {"Code", 2}, {"Wa", 1}};
  for (const auto& [name, count] : apps) {
    for (int i = 0; i < count; ++i)
      checks.push_back(check("2025-03-10T09:00:00+01:00", "day", name));
  }
  checks.push_back(check("2025-03-10T09:00:00+01:00"));  // no application: not counted
  const Rows rows = content(draw(with_checks(checks), Rect{0, 0, 80, 30}).buffer);
  EXPECT_EQ(rows[7], "Frontmost apps at check-in");
  // Ties in byte order: upper case before lower case, a prefix before the longer name.
  EXPECT_EQ(rows[8], "Terminal 3  \u00b7  Code 2  \u00b7  iTerm 2  \u00b7  Wa 1");
}

TEST(HistoryView, HistogramLevelsAreRelativeToTheBusiestHour) {
  std::vector<InteractionCheck> checks;
  const std::vector<std::pair<std::string, int>> hours{
      {"00:10", 8}, {"01:59", 6}, {"02:00", 4}, {"03:30", 2}, {"23:59", 1}};
  for (const auto& [time, count] : hours) {
    for (int i = 0; i < count; ++i) checks.push_back(check("2025-03-10T" + time + ":00+01:00"));
  }
  // The clock stands after the last check, at 23:59, so that every check lies in the past.
  const ZonedTime late = testing::at(kZone, "2025-03-10T23:59:30+01:00");
  const Rows rows = content(draw(with_checks(checks), Rect{0, 0, 60, 40}, 0, late).buffer);
  // With 8 as the busiest hour, counts of 8, 6, 4 and 2 give bars of as many eighths. A single
  // check gets the same bar as two, so it stays visible. The 19 dots are hours 4 to 22.
  EXPECT_EQ(rows[4], "\u2588\u2586\u2584\u2582" + repeat("\u00b7", 19) + "\u2582");
}

TEST(HistoryView, ScrollingStopsAtTheLastScreenful) {
  std::vector<InteractionCheck> checks;
  for (int minute = 0; minute < 30; ++minute)
    checks.push_back(check(seconds_at("2025-03-10T08:00:00+01:00") + minute * 60.0));
  const Settings settings = with_checks(checks);
  // 10 fixed lines and 30 check lines in 8 rows: the last screenful starts at line 32.
  const Rect area{0, 0, 60, 12};
  // The limit is 40 - 8 = 32: that offset is used as it is, while 33 and the largest 16-bit value
  // both fall back to it.
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> cases{
      {0, 0}, {5, 5}, {32, 32}, {33, 32}, {65535, 32}};
  for (const auto& [scroll, used] : cases) EXPECT_EQ(draw(settings, area, scroll).offset, used);

  const Rows last = content(draw(settings, area, 65535).buffer);
  EXPECT_EQ(last.front(), "08:05  Day  After 60 sec");
  EXPECT_EQ(last.back(), kHint);

  // Everything fits: there is nothing to scroll.
  EXPECT_EQ(draw(with_checks({}), Rect{0, 0, 60, 20}, 7).offset, 0);
}

TEST(HistoryView, SurvivesTinyAreas) {
  const Settings settings = with_checks({check("2025-03-10T09:30:00+01:00")});
  for (const Rect area : {Rect{0, 0, 0, 0}, Rect{0, 0, 1, 1}, Rect{0, 0, 3, 3}, Rect{0, 0, 5, 5}}) {
    Buffer buffer(Rect{0, 0, 6, 6});
    const std::uint16_t offset = draw_history_view(buffer, area, settings, kPalette, 3, kNow);
    // Only an upper bound is checked: the view may scroll less than asked, but not further, even
    // when no line of text fits.
    EXPECT_LE(offset, 3);
  }
}

}  // namespace
}  // namespace glimra::tui
