/*
 * Draws the main view into an in-memory buffer and compares its text and cell styles with
 * hand-written expectations. A test fills a Scene with progress rows, events, settings and
 * check-ins from the small builders, draws it, and reduces the buffer to trimmed rows, or to the
 * rows between header and footer. The builders share one clock, zone and palette, so the expected
 * figures follow from Monday 11:48 in a waking day of 07:00 to 23:00. In these frames the text
 * starts at column 2, row 2, and is laid out in the frame's width less 6 columns. The last tests
 * call the line-building functions directly, without a frame.
 */
#include "tui/main_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tui/check_in_banner.h"
#include "tui/main_view_lines.h"
#include "zoned_test_support.h"

namespace glimra::tui {
namespace {

using glimra::testing::at;
using Rows = std::vector<std::string>;

// June times in this zone are written with +02:00 and January times with +01:00; the offsets in
// the literals below have to follow that.
constexpr std::string_view kZone = "Europe/Berlin";
// Monday, 30 % into a waking day from 07:00 to 23:00.
constexpr std::string_view kNow = "2025-06-02T11:48:00+02:00";
// The same instant as kNow in Unix seconds (09:48 UTC). Check-ins are written as offsets from it,
// so the two constants must be changed together.
constexpr double kNowSeconds = 1748857680.0;

// Must stay above the styles below: constants of one source file that need run-time initialisation
// are set up from top to bottom, and the styles read this palette.
const Palette kPalette = resolve_palette(Theme::Glimra, false);
const Style kStrong{kPalette.text, true};
const Style kMuted{kPalette.muted};
const Style kAccent{kPalette.accent};
const Style kHighlight{kPalette.highlight};
const Style kMarker{kBarMarkerColor};
const Style kWarning{kWarningColor};

// A moment in the tests' zone, as the snapshot carries its times.
ZonedMillis local(std::string_view rfc3339) {
  // The text has to be valid RFC 3339, because the parse result is dereferenced without a check.
  // Inside glimra::tui the name testing:: resolves to glimra::testing, which lookup reaches before
  // GoogleTest's global namespace.
  return ZonedMillis{testing::zone(kZone), *parse_rfc3339_millis(rfc3339)};
}

LocalInterval between(std::string_view start, std::string_view end) {
  return {local(start), local(end)};
}

ProgressRow day_row() {
  // The figures agree with one another and with kNow: 16 hours are 57600 s, 30 % of that is 4 h 48
  // min after 07:00, which leaves 40320 s, and one percent is 576 s, shown as 9.6 min.
  return {.period = Period::Day,
          .title = "Day",
          .elapsed = 0.3,
          .remainingSeconds = 40320,
          .onePercentSeconds = 576,
          .bounds = between("2025-06-02T07:00:00+02:00", "2025-06-02T23:00:00+02:00")};
}

ProgressRow week_row() {
  // One percent of the 604800 s in a week is 6048 s, shown as 1h 41m, and the 88 % left is 532224
  // s, shown as 6.2 days. The 12 % is a chosen value and does not follow from kNow, which lies
  // about 7 % into this week.
  return {.period = Period::Week,
          .title = "Week 23",
          .elapsed = 0.12,
          .remainingSeconds = 532224,
          .onePercentSeconds = 6048,
          .bounds = between("2025-06-02T00:00:00+02:00", "2025-06-09T00:00:00+02:00")};
}

ProgressRow quarter_row() {
  // The bounds end at midnight on July 1, after the last moment of the quarter, while the quarter
  // days name June 30 as the last day. The labels over the bar show the latter. One percent of 91
  // days is 78624 s, or 21h 50m.
  return {.period = Period::Quarter,
          .title = "Q2",
          .detail = "Apr 1 \u2013 Jun 30",
          .elapsed = 0.67,
          .remainingSeconds = 2600000,
          .onePercentSeconds = 78624,
          .bounds = between("2025-04-01T00:00:00+02:00", "2025-07-01T00:00:00+02:00"),
          .quarter = QuarterDays{testing::ymd(2025, 4, 1), testing::ymd(2025, 6, 30)}};
}

ProgressRow year_row() {
  // Both bounds carry +01:00, since January 1 falls in winter time in this zone. The marker at 0.5
  // lies beyond the 42 % fill, so the bar shows both a filled part and a marker standing in the
  // empty part.
  return {.period = Period::Year,
          .title = "2025",
          .elapsed = 0.42,
          .remainingSeconds = 18000000,
          .onePercentSeconds = 315360,
          .marker = 0.5,
          .bounds = between("2025-01-01T00:00:00+01:00", "2026-01-01T00:00:00+01:00")};
}

ProgressRow unconfigured_life_row() {
  // Leaves out the elapsed share, the durations and the bounds. The view then shows a hint in
  // place of the figures and draws no bar.
  return {.period = Period::Life, .title = "Life", .detail = "Not configured"};
}

// The sun from 06:10 to 18:40 in a waking day from 07:00 to 23:00: the sunrise lies before the
// day starts, the sunset 11 h 40 min into its 16 hours.
SunTimes berlin_sun() {
  // The two fractions are places on the day's bar. Sunrise is held at 0.0 because it comes before
  // 07:00, and sunset is 700 of 960 minutes, about 0.729.
  return {local("2025-06-02T06:10:00+02:00"), local("2025-06-02T18:40:00+02:00"), 0.0,
          700.0 / 960.0};
}

CalendarEvent planning_event() {
  // At kNow 18 of the event's 30 minutes have passed, hence the 60.0% and "12.0 min left" in the
  // expectations. The spaces around the description are there to show that the view trims it: the
  // expected line is "  notes", with its own two-space indent.
  return {"Planning meeting with a long title",
          "  notes  ",
          std::nullopt,
          ZonedMillis{testing::zone(kZone), *parse_rfc3339_millis("2025-06-02T11:30:00+02:00")},
          ZonedMillis{testing::zone(kZone), *parse_rfc3339_millis("2025-06-02T12:00:00+02:00")},
          42};
}

// Takes Unix seconds, unlike the events and rows, which carry milliseconds with a zone.
InteractionCheck check_at(double timestamp) { return {timestamp, "tui", std::nullopt, {}}; }

// Everything one drawing takes, with the view's defaults for these tests.
struct Scene {
  // Starts without rows, sun times or events, so a test that adds none of them gets just the
  // header, the rule and the footer.
  ProgressSnapshot snapshot;
  Settings settings = [] {
    // The waking day has to match day_row() and berlin_sun(). It is also what check-in gaps are
    // measured against: 6000 s of 57600 s gives 10.4 %.
    Settings settings;
    settings.day = {"07:00", "23:00"};
    return settings;
  }();
  // Selection and folding use the same identifiers: a period such as "day" or "life", or an event
  // key with its prefix such as "yat-event:42". An identifier that matches nothing on screen
  // leaves every heading without the ▶ mark.
  std::optional<std::string> selected = "day";
  std::optional<CalendarEvent> event;
  std::optional<CalendarEvent> next;
  std::optional<std::string> notice;
  std::uint64_t frame = 0;
  // The requested scroll, which may be far too large. The value the view settled on comes back in
  // used_scroll.
  std::uint16_t scroll = 0;
  std::string now = std::string(kNow);
  std::uint16_t used_scroll = 0;

  void draw_into(Buffer& buffer, Rect area) {
    // The input borrows from the scene: the selection and notice are string views and the events
    // are pointers into the optionals, so the scene must stay unchanged until the draw call
    // returns. An empty optional becomes nullopt or a null pointer.
    const MainViewInput input{snapshot,
                              settings,
                              kPalette,
                              selected ? std::optional<std::string_view>(*selected) : std::nullopt,
                              event ? &*event : nullptr,
                              frame,
                              scroll,
                              notice ? std::optional<std::string_view>(*notice) : std::nullopt,
                              at(kZone, now),
                              next ? &*next : nullptr};
    // Keeps the scroll after limiting, so that a test can compare it with the one it asked for.
    used_scroll = draw_main_view(buffer, area, input);
  }

  // Uses the whole buffer as the area. Tests that need empty cells around the view call draw_into
  // with a smaller area instead.
  Buffer draw(std::uint16_t width, std::uint16_t height) {
    Buffer buffer(Rect{0, 0, width, height});
    draw_into(buffer, buffer.area());
    return buffer;
  }
};

// What the frame shows inside its border and margin, each row without its trailing spaces, and
// without the empty rows below the content.
Rows content_rows(const Buffer& buffer) {
  const Rect area = buffer.area();
  Rows rows;
  // Two rows and two columns are dropped on each side, one for the border and one for the margin.
  // The indices are int and the 2 is added on the left, so a frame under 5 cells high gives no
  // rows instead of wrapping round below zero.
  for (int y = 2; y + 2 < area.height; ++y) {
    std::string row;
    for (int x = 2; x + 2 < area.width; ++x) {
      row +=
          buffer.cell(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).symbol.view();
    }
    // For a row of nothing but spaces find_last_not_of returns npos, and npos + 1 wraps to 0, so
    // the whole row is erased. That empty string is what the loop below looks for at the end.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(std::move(row));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The rows between the header (and its empty line) and the rule above the footer.
Rows block_rows(const Buffer& buffer) {
  Rows rows = content_rows(buffer);
  // Header, empty line, rule and footer make up four rows. With fewer, the iterators below would
  // cross, so the result is empty, just as it is for a frame that has exactly these four.
  if (rows.size() < 4) return {};
  return Rows(rows.begin() + 2, rows.end() - 2);
}

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The gap is part of the expectation. In a 66-column frame the text width is 60, so a left part of
// 21 columns and a right part of 19 must be given 20 spaces.
std::string spaced(std::string_view left, std::size_t spaces, std::string_view right) {
  return std::string(left) + std::string(spaces, ' ') + std::string(right);
}

// Pins the complete layout at a height where everything fits. The footer is longer than the 60
// text columns: it runs on through the two spare columns to the right and is cut after 62, in the
// middle of "history".
TEST(MainView, WholeFrame) {
  Scene scene;
  scene.snapshot.rows = {day_row(), quarter_row(), year_row(), unconfigured_life_row()};
  scene.snapshot.sun = berlin_sun();
  scene.event = planning_event();
  // A check-in 100 minutes before now and one at this moment. The banner reports the gap between
  // them, 1h 40m, which is also long enough for the reminder warning.
  scene.settings.awareness.checks = {check_at(kNowSeconds - 6000), check_at(kNowSeconds)};
  const Buffer buffer = scene.draw(66, 41);
  EXPECT_EQ(buffer_rows(buffer),
            (Rows{
                "┌ time at a glance ──────────────────────────────────────────────┐",
                "│                                                                │",
                "│ ⣹⣏  Glimra                          Monday, Jun 2 · 11:48:00   │",
                "│                                                                │",
                "│ ▶ ▾ Day  11h 12m left                  1% = 9.6 min  30.0% ★   │",
                "│                                                                │",
                "│ 07:00                                                  23:00   │",
                "│ ██████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   │",
                "│                                                                │",
                "│ ☀ 06:10 sunrise                               18:40 sunset ☀   │",
                "│ ────────────────────────────────────────────················   │",
                "│                                                                │",
                "│   ▾ Q2  30.1 days left                   1% = 21h 50m  67.0%   │",
                "│                                                                │",
                "│ Apr 1                                                 Jun 30   │",
                "│ ████████████████████████████████████████░░░░░░░░░░░░░░░░░░░░   │",
                "│                                                                │",
                "│   ▾ 2025  6mo 26d left                  1% = 3.6 days  42.0%   │",
                "│                                                                │",
                "│ █████████████████████████░░░░░◆░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   │",
                "│                                                                │",
                "│   ▾ Life                        Set a birth date in settings   │",
                "│                                                                │",
                "│ ────────────────────────────────────────────────────────────   │",
                "│   ▾ Planning meeting with a long title                 60.0%   │",
                "│ YAT event · 12.0 min left                                      │",
                "│ 11:30                                                  12:00   │",
                "│ ████████████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░   │",
                "│   notes                                                        │",
                "│                                                                │",
                "│ ────────────────────────────────────────────────────────────   │",
                "│ 2 checks today               1h 40m · 10.4% since last check   │",
                "│                                             Since last check   │",
                "│ ⚠ Longer than your reminder interval                           │",
                "│                                                                │",
                "│ ────────────────────────────────────────────────────────────   │",
                "│ ↑/↓ select · PgUp/PgDn scroll · Enter fold · s status · h hist │",
                "│                                                                │",
                "│                                                                │",
                "│                                                                │",
                "└────────────────────────────────────────────────────────────────┘",
            }))
      << describe_buffer(buffer);
  EXPECT_EQ(scene.used_scroll, 0);
}

// Checks single cells by buffer column, which is the place in the text plus 2. At this height the
// day block runs from row 4 to row 10 and the year's bar lands on row 13, with no empty line
// between the two blocks.
TEST(MainView, Colours) {
  Scene scene;
  scene.snapshot.rows = {day_row(), year_row()};
  scene.snapshot.sun = berlin_sun();
  const Buffer buffer = scene.draw(66, 30);
  const auto style = [&](int x, int y) {
    return buffer.cell(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).style;
  };
  // Border and title carry no colour; the spinner is in accent.
  EXPECT_EQ(style(0, 0), Style{});
  // The title starts after the corner and one space, so column 3 lies inside its text.
  EXPECT_EQ(style(3, 0), Style{});
  EXPECT_EQ(style(2, 2), kAccent);
  EXPECT_EQ(style(3, 2), kAccent);
  // Header: the name in bold text, plain spaces, the clock muted.
  EXPECT_EQ(style(4, 2), kStrong);
  // Column 4 above is still a space: the bold name carries its leading spaces with it and the
  // spinner takes the first two. Column 11 is the last letter, and the plain gap starts at column
  // 12.
  EXPECT_EQ(style(11, 2), kStrong);
  EXPECT_EQ(style(12, 2), Style{});
  EXPECT_EQ(style(61, 2), kMuted);
  // Wide heading "▶ ▾ Day  11h 12m left ... 1% = 9.6 min  30.0% ★".
  EXPECT_EQ(style(2, 4), kStrong);
  EXPECT_EQ(style(9, 4), Style{});
  EXPECT_EQ(style(11, 4), kMuted);
  EXPECT_EQ(style(30, 4), Style{});
  EXPECT_EQ(style(41, 4), kMuted);
  EXPECT_EQ(style(54, 4), Style{});
  EXPECT_EQ(style(61, 4), kStrong);
  // Bars: filled in accent, empty muted, the marker bright white; the daylight in highlight.
  EXPECT_EQ(style(19, 7), kAccent);
  // 30 % of 60 cells is 18, which fills columns 2 to 19, so this is the first empty cell.
  EXPECT_EQ(style(20, 7), kMuted);
  EXPECT_EQ(style(45, 10), kHighlight);
  // Sunset at 0.729 of 60 cells is 43.75, rounded to 44 lit cells in columns 2 to 45. This is the
  // first cell after them.
  EXPECT_EQ(style(46, 10), kMuted);
  const Rows rows = buffer_rows(buffer);
  ASSERT_EQ(rows[13], "│ █████████████████████████░░░░░◆░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   │");
  EXPECT_EQ(style(26, 13), kAccent);
  EXPECT_EQ(style(31, 13), kMuted);
  // The marker runs over the gaps between first and last cell: 0.5 × 59 is 29.5, which rounds to
  // cell 30, at column 32. The cells on both sides stay muted because the 42 % fill ends at column
  // 26.
  EXPECT_EQ(style(32, 13), kMarker);
  EXPECT_EQ(style(33, 13), kMuted);
}

// At 20 text columns a share of 0.3 fills 6 cells and the marker sits on cell 10. Showing the
// remainder turns that into 14 filled cells, which now run past the marker, while the marker stays
// on cell 10.
TEST(MainView, ShowRemainingInvertsPercentageAndFillButNotTheMarker) {
  Scene scene;
  ProgressRow row = year_row();
  row.elapsed = 0.3;
  scene.snapshot.rows = {row};
  EXPECT_EQ(block_rows(scene.draw(26, 28)), (Rows{
                                                "  ▾ 2025       30.0%",
                                                "██████░░░░◆░░░░░░░░░",
                                            }));
  scene.settings.macOS.showRemaining = true;
  scene.settings.macOS.statusItemSource = "year";
  EXPECT_EQ(block_rows(scene.draw(26, 28)), (Rows{
                                                "  ▾ 2025     70.0% ★",
                                                "██████████◆███░░░░░░",
                                            }));
}

// The precision setting changes the percentages of rows and events (30%, 60%), while the check-in
// share keeps one decimal and durations such as 9.6 min keep theirs.
TEST(MainView, PrecisionZeroLeavesTheCheckInShareItsDecimal) {
  Scene scene;
  scene.snapshot.rows = {day_row()};
  scene.event = planning_event();
  scene.settings.macOS.precision = 0;
  scene.settings.awareness.checks = {check_at(kNowSeconds - 6000), check_at(kNowSeconds)};
  const Rows rows = content_rows(scene.draw(66, 28));
  EXPECT_EQ(rows[2], spaced("▶ ▾ Day  11h 12m left", 20, "1% = 9.6 min  30% ★"));
  EXPECT_EQ(rows[6], spaced("  ▾ Planning meeting with a long title", 19, "60%"));
  EXPECT_EQ(rows[13], spaced("2 checks today", 15, "1h 40m · 10.4% since last check"));
}

// Width decides between one wide heading and a narrow one, and height decides how much goes around
// it. At 28 rows the narrow form drops its details line; from 29 on it shows it, after an empty
// line. At 36 rows the block also ends with an empty line.
TEST(MainView, HeadingsAtEachHeight) {
  struct Case {
    std::uint16_t width;
    std::uint16_t height;
    Rows block;
  };
  const std::string narrow = "  ▾ Week 23              12.0%";
  const std::string details = "6.2 days left      1% = 1h 41m";
  const std::string narrow_bar = "████░░░░░░░░░░░░░░░░░░░░░░░░░░";
  const std::string wide = "  ▾ Week 23  6.2 days left      1% = 1h 41m  12.0%";
  const std::string wide_bar = "██████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░";
  const Case cases[] = {
      {36, 28, {narrow, narrow_bar}},
      {36, 29, {narrow, "", details, narrow_bar}},
      {36, 36, {narrow, "", details, narrow_bar, ""}},
      {56, 28, {wide, wide_bar}},
      {56, 29, {wide, "", wide_bar}},
      {56, 36, {wide, "", wide_bar, ""}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.snapshot.rows = {week_row()};
    const Buffer buffer = scene.draw(c.width, c.height);
    EXPECT_EQ(block_rows(buffer), c.block) << describe_buffer(buffer);
  }
  // The narrow heading is bold text from end to end, its spaces included.
  Scene scene;
  scene.snapshot.rows = {week_row()};
  const Buffer buffer = scene.draw(36, 28);
  // Columns 2 to 31 are the 30 text columns of a 36-column frame. A gap styled apart from the two
  // halves would fail here, although the text would look the same.
  for (int x = 2; x < 32; ++x)
    EXPECT_EQ(buffer.cell(static_cast<std::uint16_t>(x), 4).style, kStrong);
}

// The wide heading needs room for the marks, both halves, the star and one space between the
// halves; with less the percentage or the star would be cut at the edge.
TEST(MainView, WideHeadingOnlyWhenEverythingFits) {
  // The wide form needs 26 columns on the left, 1 space and 18 on the right: 45, or a frame of 51.
  // The star and its space add 2, which moves the limit to 53. The cases at 50 and 52 are one
  // column short and fall back to the narrow heading.
  struct Case {
    std::uint16_t width;
    bool star;
    std::string heading;
  };
  const std::string left = "  ▾ Week 23";
  const std::string wide_left = "  ▾ Week 23  6.2 days left";
  const Case cases[] = {
      {.width = 48, .star = false, .heading = spaced(left, 26, "12.0%")},
      {.width = 50, .star = false, .heading = spaced(left, 28, "12.0%")},
      {.width = 51, .star = false, .heading = spaced(wide_left, 1, "1% = 1h 41m  12.0%")},
      {.width = 52, .star = true, .heading = spaced(left, 28, "12.0% ★")},
      {.width = 53, .star = true, .heading = spaced(wide_left, 1, "1% = 1h 41m  12.0% ★")},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.snapshot.rows = {week_row()};
    if (c.star) scene.settings.macOS.statusItemSource = "week";
    EXPECT_EQ(block_rows(scene.draw(c.width, 28)).front(), c.heading)
        << "width " << c.width << (c.star ? " with the star" : "");
  }
}

// A life row puts its detail text between the title and the time left. In a 76-column frame the 39
// and 17 columns of the two halves leave 14 spaces. Precision 0 turns 47.7 % into 48% but does not
// touch the "40.1", which is ready-made text.
TEST(MainView, LifeRowWithDetail) {
  Scene scene;
  scene.snapshot.rows = {
      ProgressRow{.period = Period::Life,
                  .title = "Life",
                  .detail = "age 40.1 of 84",
                  .elapsed = 0.477,
                  .remainingSeconds = 1.385e9,
                  .onePercentSeconds = 2.65e7,
                  .bounds = between("1985-04-20T00:00:00+02:00", "2069-04-20T00:00:00+02:00")}};
  scene.settings.macOS.precision = 0;
  const Buffer buffer = scene.draw(76, 28);
  EXPECT_EQ(block_rows(buffer)[0],
            spaced("  ▾ Life  age 40.1 of 84  43y 11mo left", 14, "1% = 10mo 2d  48%"));
  EXPECT_EQ(buffer.cell(12, 4).style, kMuted);  // the detail
  // Column 26 is the first space after the detail, which shows that the muted style ends with the
  // text.
  EXPECT_EQ(buffer.cell(26, 4).style, Style{});
}

// Folding changes just the mark from ▾ to ▸, since this row has nothing to hide. At 29 rows it is
// followed by an empty line like an unfolded block, so the week's heading does not stick to it.
TEST(MainView, UnconfiguredLifeRowIsOneLineEvenUnfolded) {
  for (const bool folded : {false, true}) {
    Scene scene;
    scene.snapshot.rows = {unconfigured_life_row(), week_row()};
    scene.selected = "life";
    if (folded) scene.settings.awareness.collapsedSources = {"life"};
    const std::string life = folded ? "▶ ▸ Life" : "▶ ▾ Life";
    const std::string week = "  ▾ Week 23";
    EXPECT_EQ(block_rows(scene.draw(46, 28)), (Rows{
                                                  spaced(life, 4, "Set a birth date in settings"),
                                                  spaced(week, 24, "12.0%"),
                                                  "█████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                                              }));
    EXPECT_EQ(block_rows(scene.draw(46, 29)), (Rows{
                                                  spaced(life, 4, "Set a birth date in settings"),
                                                  "",
                                                  spaced(week, 24, "12.0%"),
                                                  "",
                                                  spaced("6.2 days left", 16, "1% = 1h 41m"),
                                                  "█████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                                              }));
  }
}

// Folding removes the labels, the bar and the sun lines, and also the empty lines between blocks,
// even at 40 rows where unfolded blocks have them. The time left, the percentage and the star stay
// in the heading.
TEST(MainView, FoldedRowShowsOnlyItsHeading) {
  Scene scene;
  scene.snapshot.rows = {day_row(), week_row()};
  scene.snapshot.sun = berlin_sun();
  scene.settings.awareness.collapsedSources = {"day", "week"};
  scene.settings.macOS.statusItemSource = "week";
  EXPECT_EQ(block_rows(scene.draw(66, 40)),
            (Rows{
                spaced("▶ ▸ Day  11h 12m left", 20, "1% = 9.6 min  30.0%"),
                spaced("  ▸ Week 23  6.2 days left", 14, "1% = 1h 41m  12.0% ★"),
            }));
}

// The title gets what is left of 34 columns after 4 for the marks, 1 space and 5 for "60.0%": 24
// columns, the last of them the ellipsis. The bar fills 20 of 34 cells, from 20.4.
TEST(MainView, EventBlock) {
  Scene scene;
  scene.event = planning_event();
  scene.selected = "yat-event:42";
  Rows rows = block_rows(scene.draw(40, 28));
  EXPECT_EQ(rows, (Rows{
                      "──────────────────────────────────",
                      "▶ ▾ Planning meeting with a… 60.0%",
                      "YAT event · 12.0 min left",
                      "11:30                        12:00",
                      "████████████████████░░░░░░░░░░░░░░",
                      "  notes",
                      "",
                  }));

  // Folded: the heading and the time left only; a blank description is not shown.
  scene.settings.awareness.collapsedSources = {"yat-event:42"};
  // Besides space and tab this holds the ideographic space U+3000, so the blank test has to know
  // more than ASCII.
  scene.event->description = " \t\u3000";
  // Exactly the event's end. The share is 100.0%, one column wider than before, so the title loses
  // a column, and the time left reads "0 sec" instead of going negative.
  scene.now = "2025-06-02T12:00:00+02:00";
  rows = block_rows(scene.draw(40, 28));
  EXPECT_EQ(rows[1], "▶ ▸ Planning meeting with … 100.0%");
  EXPECT_EQ(rows[2], "YAT event · 0 sec left");
  // Rule, heading, time left and the closing empty line. Times, bar and description are gone.
  EXPECT_EQ(rows.size(), 4u);
}

// With a calendar name the block says "Team" in place of "YAT event", and the identifier for
// folding takes the prefix calendar-event: with the event's own key.
TEST(MainView, ACalendarsEventIsNamedByItsCalendar) {
  Scene scene;
  scene.event = planning_event();
  scene.event->calendar = "Team";
  scene.event->key = "p1";
  scene.settings.awareness.collapsedSources = {"calendar-event:p1"};
  const Rows rows = block_rows(scene.draw(40, 28));
  EXPECT_EQ(rows[1], "  ▸ Planning meeting with a… 60.0%");  // folded by its own key
  EXPECT_EQ(rows[2], "Team · 12.0 min left");
}

// The next event takes one line with its start and the wait: 12:30 is 42 minutes after 11:48. It
// stands between the description and the closing empty line.
TEST(MainView, TheNextEventStandsUnderTheEventOrInItsPlace) {
  Scene scene;
  scene.event = planning_event();
  scene.next = planning_event();
  scene.next->title = "Retro";
  scene.next->start = local("2025-06-02T12:30:00+02:00");
  scene.next->end = local("2025-06-02T13:00:00+02:00");
  Rows rows = block_rows(scene.draw(40, 28));
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6], "Next · Retro · 12:30 · in 42.0 min");
  EXPECT_EQ(rows[7], "");

  // Without a current event the rule and the empty line must still be drawn, or the next event
  // would run into the rows above and the footer's rule below.
  scene.event.reset();
  EXPECT_EQ(block_rows(scene.draw(40, 28)), (Rows{
                                                "──────────────────────────────────",
                                                "Next · Retro · 12:30 · in 42.0 min",
                                                "",
                                            }));
}

// The title needs 34 columns and the rest of the heading 10, so a frame of 50 is the narrowest
// that shows it whole. At 17 just the ellipsis is left, and at 16 the title disappears. At 14 the
// text width is 8, but the heading keeps its 10 columns and uses the two spare ones at the right.
TEST(MainView, EventTitleGivesWayToThePercentage) {
  struct Case {
    std::uint16_t width;
    std::string heading;
  };
  const Case cases[] = {
      {56, "  ▾ Planning meeting with a long title       60.0%"},
      {50, "  ▾ Planning meeting with a long title 60.0%"},
      {49, "  ▾ Planning meeting with a long tit… 60.0%"},
      {19, "  ▾ Pl… 60.0%"},
      {17, "  ▾ … 60.0%"},
      {16, "  ▾  60.0%"},
      {14, "  ▾  60.0%"},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.event = planning_event();
    const Rows rows = content_rows(scene.draw(c.width, 28));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[3], c.heading) << "width " << c.width;
  }
}

// Wide characters take two columns: a title is cut by columns and the percentage keeps its
// place at the right edge.
TEST(MainView, EventTitleIsMeasuredInColumns) {
  struct Case {
    std::string title;
    std::uint16_t width;
    std::string heading;
  };
  // At width 40 the title may take 24 columns: eleven wide characters and the ellipsis make 23,
  // and a twelfth would need 25. The odd column becomes a second space before the percentage. In
  // the last case the characters in front of " Pairing" take two columns together: 4 + 2 + 8 + 5 +
  // 5 is the text width of 24.
  const Case cases[] = {
      {.title = "来期の予算計画についての会議",
       .width = 40,
       .heading = "  ▾ 来期の予算計画について…  60.0%"},
      {.title = "来期の予算計画についての会議",
       .width = 38,  // no room for half of "て"
       .heading = "  ▾ 来期の予算計画につい…  60.0%"},
      {.title = "予算会議", .width = 40, .heading = spaced("  ▾ 予算会議", 17, "60.0%")},
      {.title = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB Pairing",
       .width = 30,
       .heading = spaced("  ▾ \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB Pairing", 5, "60.0%")},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.event = planning_event();
    scene.event->title = c.title;
    const Rows rows = content_rows(scene.draw(c.width, 28));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[3], c.heading) << "width " << c.width;
  }
}

// A notice takes a place in the left part of the footer, where the scroll and settings hints give
// way to it. The quit hint stays at the right edge in both forms.
TEST(MainView, FooterWithAndWithoutNotice) {
  Scene scene;
  const Rows plain = content_rows(scene.draw(96, 28));
  EXPECT_EQ(plain.back(),
            spaced("↑/↓ select · PgUp/PgDn scroll · Enter fold · s status · h history · e settings",
                   6, "q quit"));
  scene.notice = "configuration changed externally; reload before saving";
  const Buffer buffer = scene.draw(120, 28);
  EXPECT_EQ(content_rows(buffer).back(),
            spaced("↑/↓ select · Enter fold · s status · h history · configuration changed "
                   "externally; reload before saving",
                   5, "q quit"));
  EXPECT_EQ(buffer.cell(2, 5).style, kMuted);
  // The text ends at column 115, so column 111 lies inside "q quit". Together with column 2 it
  // shows that both ends of the footer are muted.
  EXPECT_EQ(buffer.cell(111, 5).style, kMuted);
}

// The gap is measured between the two latest check-ins of today, not from the last one to now, and
// divided by the length of the waking day: 5340 s of 57600 s gives 9.3 %. With 22:00 to 06:00 the
// day has 8 hours, and 6000 s of it is 20.8 %.
TEST(MainView, CheckInBanner) {
  struct Case {
    std::vector<double> checks;
    DaySettings day;
    Rows banner;  // below its rule
  };
  const DaySettings sixteen_hours{"07:00", "23:00"};
  const std::string caption = spaced("", 64, "Since last check");
  const std::string warning = "⚠ Longer than your reminder interval";
  // A single check-in has no earlier one today to compare with, so a sentence stands where the gap
  // would be. In the second case the middle value is 12 hours before now, which is 23:48
  // yesterday.
  const Case cases[] = {
      {{kNowSeconds - 600},
       sixteen_hours,
       {spaced("First check today", 41, "0% since a prior check"),
        "Your next check will show the time and waking-day percentage since this one.", ""}},
      // Out of order, with yesterday's last check among them: 100 minutes between the two of
      // today, longer than the 90-minute reminder.
      {{kNowSeconds, kNowSeconds - 43200, kNowSeconds - 6000},
       sixteen_hours,
       {spaced("2 checks today", 35, "1h 40m · 10.4% since last check"), caption, warning, ""}},
      {{kNowSeconds - 6000, kNowSeconds - 5340, kNowSeconds},
       sixteen_hours,
       {spaced("3 checks today", 36, "1h 29m · 9.3% since last check"), caption, ""}},
      // Exactly the reminder interval warns; 9.375 % rounds to the even digit.
      {{kNowSeconds - 5400, kNowSeconds},
       sixteen_hours,
       {spaced("2 checks today", 36, "1h 30m · 9.4% since last check"), caption, warning, ""}},
      // A waking day shorter than the gap: the share stops at 100.
      {{kNowSeconds - 6000, kNowSeconds},
       {"07:00", "08:00"},
       {spaced("2 checks today", 34, "1h 40m · 100.0% since last check"), caption, warning, ""}},
      // A day ending before it starts runs past midnight; one that does not read is 24 hours.
      {{kNowSeconds - 6000, kNowSeconds},
       {"22:00", "06:00"},
       {spaced("2 checks today", 35, "1h 40m · 20.8% since last check"), caption, warning, ""}},
      {{kNowSeconds - 6000, kNowSeconds},
       {"07:00", "7pm"},
       {spaced("2 checks today", 36, "1h 40m · 6.9% since last check"), caption, warning, ""}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.settings.day = c.day;
    for (const double timestamp : c.checks) {
      scene.settings.awareness.checks.push_back(check_at(timestamp));
    }
    Rows expected{repeat("─", 80)};
    expected.insert(expected.end(), c.banner.begin(), c.banner.end());
    const Buffer buffer = scene.draw(86, 28);
    EXPECT_EQ(block_rows(buffer), expected) << describe_buffer(buffer);
    // Four banner rows mean that the warning is among them. The header is at row 2, the banner's
    // rule at row 4, and the warning comes three rows further down.
    if (c.banner.size() == 4) {
      EXPECT_EQ(buffer.cell(2, 7).style, kWarning);
    }
  }
}

TEST(MainView, NoBannerWithoutACheckInToday) {
  Scene scene;
  // Yesterday, tomorrow, and values that are no usable time. Converting NaN or 1e300 to an integer
  // is undefined in C++, so such timestamps must be sorted out before they become a date.
  scene.settings.awareness.checks = {check_at(kNowSeconds - 86400), check_at(kNowSeconds + 86400),
                                     check_at(std::numeric_limits<double>::quiet_NaN()),
                                     check_at(1e300), check_at(-1e300)};
  EXPECT_EQ(block_rows(scene.draw(86, 28)), Rows{});
}

TEST(MainView, ScrollIsLimitedToTheLastLine) {
  Scene scene;
  scene.snapshot.rows = {day_row(), week_row(), quarter_row(), year_row()};
  scene.snapshot.sun = berlin_sun();
  // 17 lines: header and empty line, 6 for the day, 2 for the week, 3 for the quarter, 2 for the
  // year, the rule and the footer; 8 rows inside a frame 12 rows high.
  scene.scroll = 65535;
  Buffer buffer = scene.draw(96, 12);
  EXPECT_EQ(scene.used_scroll, 9);
  Rows rows = content_rows(buffer);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], repeat("█", 11) + repeat("░", 79));  // the week's bar, whole
  EXPECT_EQ(rows[1], spaced("  ▾ Q2  30.1 days left", 49, "1% = 21h 50m  67.0%"));
  EXPECT_TRUE(rows[7].starts_with("↑/↓ select")) << rows[7];
  // The margin row above the bottom border stays empty: scrolled lines must not spill into it.
  EXPECT_EQ(buffer_rows(buffer)[10], "│" + std::string(94, ' ') + "│");

  scene.scroll = 5;
  buffer = scene.draw(96, 12);
  EXPECT_EQ(scene.used_scroll, 5);
  EXPECT_EQ(content_rows(buffer)[1], spaced("☀ 06:10 sunrise", 61, "18:40 sunset ☀"));

  // A scroll left over from a smaller window has to go back to 0 once everything fits, otherwise
  // the header would stay hidden.
  scene.scroll = 7;
  buffer = scene.draw(96, 21);  // 17 rows inside: everything fits
  EXPECT_EQ(scene.used_scroll, 0);
  EXPECT_TRUE(content_rows(buffer)[0].starts_with("⣹⣏  Glimra"));
  EXPECT_EQ(content_rows(buffer).size(), 17u);
}

// Reduced motion still moves, but gives other marks for the same counter, and with motion off
// frame 5 shows the same mark as frame 0.
TEST(MainView, SpinnerFrames) {
  struct Case {
    Motion motion;
    std::uint64_t frame;
    std::string_view mark;
  };
  const Case cases[] = {
      {Motion::Full, 0, "⣹⣏"},    {Motion::Full, 1, "⠹⣆"},    {Motion::Full, 6, "⡷⢾"},
      {Motion::Reduced, 7, "⣰⠏"}, {Motion::Reduced, 8, "⣹⣏"}, {Motion::Off, 5, "⣹⣏"},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.settings.tui.motion = c.motion;
    scene.frame = c.frame;
    const Buffer buffer = scene.draw(40, 10);
    // The length is in bytes: the mark's own UTF-8 size plus 8 for two spaces and the six letters
    // of the name.
    EXPECT_EQ(content_rows(buffer)[0].substr(0, c.mark.size() + 8),
              std::string(c.mark) + "  Glimra");
    EXPECT_EQ(buffer.cell(3, 2).style, kAccent);
  }
}

// The spinner stands in the header's leading spaces. At 80x16 one PgDn scrolls the header away:
// the first row is then the week's heading, whose selection mark the spinner must not cover.
TEST(MainView, SpinnerOnlyWithTheHeaderOnScreen) {
  Scene scene;
  scene.snapshot.rows = {day_row(), week_row(), quarter_row(), year_row()};
  scene.event = planning_event();
  scene.frame = 3;
  // The header takes two lines and the day, without sun times, three, so five lines down the
  // week's heading is the first row.
  scene.scroll = 5;  // one PgDn
  Buffer buffer = scene.draw(80, 16);
  EXPECT_EQ(scene.used_scroll, 5);
  EXPECT_EQ(buffer_rows(buffer)[2],
            "│ " + spaced("  ▾ Week 23  6.2 days left", 30, "1% = 1h 41m  12.0%") + "   │");
  EXPECT_EQ(buffer.cell(2, 2).style, kStrong);  // the heading's own, not the spinner's accent
  EXPECT_EQ(buffer.cell(3, 2).style, kStrong);

  scene.scroll = 0;  // PgUp: the header, and the spinner in it, come back
  buffer = scene.draw(80, 16);
  EXPECT_TRUE(content_rows(buffer)[0].starts_with("⣰⠏  Glimra")) << content_rows(buffer)[0];
  EXPECT_EQ(buffer.cell(3, 2).style, kAccent);
}

// Tries 100 sizes from 0×0 to 9×9, with far too large a scroll and every kind of content, to catch
// sizes that go negative once border and margin are subtracted. The area starts at (2, 3) in a
// buffer of 14×14, which leaves untouched cells on all four sides.
TEST(MainView, TinyAreasDrawOnlyInsideThemselves) {
  Scene scene;
  scene.snapshot.rows = {day_row(), unconfigured_life_row()};
  scene.snapshot.sun = berlin_sun();
  scene.event = planning_event();
  scene.notice = "note";
  scene.scroll = 65535;
  scene.settings.awareness.checks = {check_at(kNowSeconds)};
  for (std::uint16_t width = 0; width <= 9; ++width) {
    for (std::uint16_t height = 0; height <= 9; ++height) {
      Buffer buffer(Rect{0, 0, 14, 14});
      const Rect area{2, 3, width, height};
      scene.draw_into(buffer, area);
      for (std::uint16_t y = 0; y < 14; ++y) {
        for (std::uint16_t x = 0; x < 14; ++x) {
          if (!area.contains(x, y)) {
            // Compares the whole cell, so a stray style counts as much as a stray character.
            // ASSERT ends the test at the first one instead of reporting hundreds.
            ASSERT_EQ(buffer.cell(x, y), Cell{}) << x << ", " << y;
          }
        }
      }
    }
  }
  // An area reaching past the buffer is cut at its edge.
  Buffer buffer(Rect{0, 0, 10, 6});
  // Starts inside the buffer but is far larger. Columns 4 to 9 and rows 2 to 5 are drawn as a cut
  // of the larger frame, so no right or bottom border appears.
  scene.draw_into(buffer, Rect{4, 2, 60, 40});
  EXPECT_EQ(buffer_rows(buffer)[2], "    ┌ time");
  EXPECT_EQ(buffer_rows(buffer)[5], "    │     ");
}

// Exact ties go to the even digit: 12.5 becomes 12 and 37.5 becomes 38. With enough decimals a
// share just under 1 is not rounded up to 100.
TEST(MainViewLines, PercentText) {
  struct Case {
    double fraction;
    std::uint8_t precision;
    std::string_view text;
  };
  const Case cases[] = {
      {0.3, 1, "30.0%"}, {0.125, 0, "12%"},       {0.375, 0, "38%"}, {0.00125, 2, "0.12%"},
      {1.0, 0, "100%"},  {1.0 / 3, 3, "33.333%"}, {0.0, 2, "0.00%"}, {0.99996, 3, "99.996%"},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_text(c.fraction, c.precision), c.text);
}

// The spaces fill the line up to the width in columns, not bytes: 4 for the two wide characters, 5
// for the time and 3 spaces make 12. At least one space is kept even when the result is then wider
// than asked, as with "abc def" for 6.
TEST(MainViewLines, JustifyLine) {
  EXPECT_EQ(justify_line("ab", "cd", 8), "ab    cd");
  EXPECT_EQ(justify_line("äb", "c☀", 6), "äb  c☀");
  EXPECT_EQ(justify_line("会議", "12:00", 12), "会議   12:00");  // counted in columns
  EXPECT_EQ(justify_line("e\xCC\x81", "x", 4), "e\xCC\x81  x");
  EXPECT_EQ(justify_line("abc", "def", 6), "abc def");
  EXPECT_EQ(justify_line("abcd", "efgh", 6), "abcd efgh");
  EXPECT_EQ(justify_line("", "", 0), " ");
}

// Joins the spans so that the text can be compared apart from how it is split into styles.
std::string text_of(const Line& line) {
  std::string text;
  for (const Span& span : line.spans) text += span.text;
  return text;
}

// The filled cells are the share times n, rounded, and the marker's cell is its share times n − 1,
// so that 1.0 lands on the last cell. Values outside 0 to 1 are clamped and NaN counts as 0. The
// marker replaces a cell and does not lengthen the bar.
TEST(MainViewLines, ProgressBar) {
  struct Case {
    double fraction;
    std::optional<double> marker;
    std::size_t n;
    std::string_view cells;
  };
  const Case cases[] = {
      {0.125, std::nullopt, 4, "█░░░"},  // 0.5 cell rounds away from zero
      {0.374, std::nullopt, 4, "█░░░"},
      {0.375, std::nullopt, 4, "██░░"},
      {1.5, std::nullopt, 3, "███"},
      {-1.0, 0.0, 3, "◆░░"},
      {1.0, 1.0, 3, "██◆"},
      {0.5, 2.0, 4, "██░◆"},
      {0.5, 0.5, 4, "██◆░"},  // the marker at cell 1.5 rounds to cell 2
      {std::nan(""), std::nan(""), 2, "◆░"},
      {0.9, std::nullopt, 0, "█"},  // never fewer than one cell
      {0.4, 0.7, 1, "◆"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(progress_bar(c.fraction, c.marker, c.n, kPalette)), c.cells)
        << c.fraction << " " << c.n;
  }
  const Line bar = progress_bar(0.5, 0.0, 4, kPalette);
  // The marker covers the first of two filled cells, so one filled and two empty cells follow it.
  // There is no empty span in front of the marker, which makes the three indices below valid.
  ASSERT_EQ(bar.spans.size(), 3u);
  EXPECT_EQ(bar.spans[0].style, kMarker);
  EXPECT_EQ(bar.spans[1].style, kAccent);
  EXPECT_EQ(bar.spans[2].style, kMuted);
}

// Both ends round to cells: 0.729 × 16 is 11.67, so 12 cells are lit. A start after the end gives
// a strip without daylight, and like the bar a strip of length 0 still has one cell.
TEST(MainViewLines, SunStrip) {
  EXPECT_EQ(text_of(sun_strip(0.0, 700.0 / 960.0, 16, kPalette)), "────────────····");
  EXPECT_EQ(text_of(sun_strip(0.25, 0.75, 8, kPalette)), "··────··");
  EXPECT_EQ(text_of(sun_strip(0.8, 0.2, 5, kPalette)), "·····");
  EXPECT_EQ(text_of(sun_strip(-3.0, 4.0, 0, kPalette)), "─");
  const Line strip = sun_strip(0.5, 1.0, 2, kPalette);
  EXPECT_EQ(strip.spans[0].style, kMuted);
  EXPECT_EQ(strip.spans[1].style, kHighlight);
}

// The ellipsis counts as one column of the limit, so a limit of 5 leaves four letters. Width 0 has
// no room even for the ellipsis and gives an empty string.
TEST(MainViewLines, ShortenTitle) {
  EXPECT_EQ(shorten_title("Überprüfung", 11), "Überprüfung");
  EXPECT_EQ(shorten_title("Überprüfung", 5), "Über…");
  EXPECT_EQ(shorten_title("Überprüfung", 2), "Ü…");
  EXPECT_EQ(shorten_title("Überprüfung", 1), "…");
  EXPECT_EQ(shorten_title("Überprüfung", 0), "");
  EXPECT_EQ(shorten_title("", 0), "");
  EXPECT_EQ(shorten_title("会議の時間", 10), "会議の時間");
  // Four wide characters and the ellipsis make exactly 9. At a limit of 2 a wide character and the
  // ellipsis would need 3, so the ellipsis stands alone.
  EXPECT_EQ(shorten_title("会議の時間", 9), "会議の時…");
  EXPECT_EQ(shorten_title("会議の時間", 8), "会議の…");  // no half of a wide character
  EXPECT_EQ(shorten_title("会議の時間", 2), "…");
}

}  // namespace
}  // namespace glimra::tui
