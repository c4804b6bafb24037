/*
 * Renders the settings screen into an in-memory buffer and compares the resulting rows, and the
 * styles of single cells, with fixed pictures. A test builds a SettingsScreen by hand, in some
 * cases with an editor or a picker open on it, passes it through draw and reads the result back
 * with rows and style_at. draw works on a copy of the screen, so the test that needs what drawing
 * writes back into the screen calls draw_settings_screen itself. Row values and section order are
 * checked without a buffer. The pictures rest on a fixed geometry: content starts at column 3 and
 * row 3, and values at column 25.
 */
#include "tui/settings_ui.h"

#include <gtest/gtest.h>

namespace glimra::tui {
namespace {

using Rows = std::vector<std::string>;

// The palettes are passed in explicitly because the colours drawn come from this argument and not
// from the theme stored in the settings.
const Palette kColor = resolve_palette(Theme::Color, false);
const Palette kGruvbox = resolve_palette(Theme::Gruvbox, false);

// The screen is taken by value: drawing writes message_columns into it, and the caller's screen
// has to stay as the test set it up. The same area sizes the buffer and the frame, so the screen
// fills the buffer to its edges.
Buffer draw(SettingsScreen screen, const Settings& settings = {},
            Rect area = Rect{0, 0, 60, 20}, const Palette& palette = kColor) {
  Buffer buffer(area);
  draw_settings_screen(buffer, area, settings, screen, palette);
  return buffer;
}

// Returns count rows beginning with row first, counted from 0 at the top border. first + count
// must not exceed the height of the buffer, because the iterators are advanced without a check.
Rows rows(const Buffer& buffer, std::size_t first, std::size_t count) {
  const Rows all = buffer_rows(buffer);
  return Rows(all.begin() + static_cast<std::ptrdiff_t>(first),
              all.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// x and y are cells of the whole buffer, border included. Border and margin take three cells on
// each side, so the first content cell is 3, 3.
Style style_at(const Buffer& buffer, std::uint16_t x, std::uint16_t y) {
  return buffer.cell(x, y).style;
}

TEST(SettingsScreenDrawing, FreshScreen) {
  // Twenty rows less three at the top and three at the bottom leave fourteen: two of header, one
  // blank, nine of list on rows 6 to 14, the hint on row 15 and the position on row 16. The list
  // is longer than nine lines, so it is cut after Month.
  const Buffer buffer = draw(SettingsScreen{}, Settings{}, Rect{0, 0, 60, 20}, kGruvbox);
  EXPECT_EQ(buffer_rows(buffer), (Rows{
                                     "┌ settings ────────────────────────────────────────────────┐",
                                     "│                                                          │",
                                     "│                                                          │",
                                     "│  Glimra settings                                         │",
                                     "│  Changes validate and save immediately                   │",
                                     "│                                                          │",
                                     "│  VISIBLE PROGRESS                                        │",
                                     "│                                                          │",
                                     "│  › Day                 [x]                               │",
                                     "│                                                          │",
                                     "│    Week                [x]                               │",
                                     "│                                                          │",
                                     "│    Week starts on      Monday                            │",
                                     "│                                                          │",
                                     "│    Month               [x]                               │",
                                     "│  ↑↓ navigate · ←→/Space change · Enter edit · Esc back   │",
                                     "│  1 / 23                                                  │",
                                     "│                                                          │",
                                     "│                                                          │",
                                     "└──────────────────────────────────────────────────────────┘",
                                 }))
      << describe_buffer(buffer);
  EXPECT_EQ(style_at(buffer, 0, 0), Style{});  // border and title carry no colour
  EXPECT_EQ(style_at(buffer, 2, 0), Style{});
  EXPECT_EQ(style_at(buffer, 3, 3), (Style{kGruvbox.text, true}));
  EXPECT_EQ(style_at(buffer, 3, 4), (Style{kGruvbox.muted, false}));
  EXPECT_EQ(style_at(buffer, 3, 6), (Style{kGruvbox.accent, true}));   // section title
  // The marker takes column 3 and a space column 4, so labels start at 5. Twenty columns are kept
  // for the label, which puts the value at 25. On the selected row the marker, label and value
  // have the style flag set to true; on the other rows it is false.
  EXPECT_EQ(style_at(buffer, 3, 8), (Style{kGruvbox.accent, true}));   // "›"
  EXPECT_EQ(style_at(buffer, 5, 8), (Style{kGruvbox.accent, true}));   // selected label
  EXPECT_EQ(style_at(buffer, 25, 8), (Style{kGruvbox.text, true}));    // selected value
  EXPECT_EQ(style_at(buffer, 5, 10), (Style{kGruvbox.muted, false}));  // other label
  EXPECT_EQ(style_at(buffer, 25, 10), (Style{kGruvbox.text, false}));  // other value
  EXPECT_EQ(style_at(buffer, 3, 15), (Style{kGruvbox.muted, false}));  // hint
  EXPECT_EQ(style_at(buffer, 3, 16), (Style{kGruvbox.muted, false}));  // 1 / 23
}

TEST(SettingsScreenDrawing, ValuesOfEveryRow) {
  Settings settings;
  // With Week as the sole visible period, Day and LifeEstimate must show an empty box beside the
  // ticked Week.
  settings.visible = {Period::Week};
  settings.week.startsOn = WeekStart::Sunday;
  settings.quarter.cycle = QuarterCycle::JapanFiscal;
  settings.day.start = "06:30";
  settings.solar.enabled = false;
  settings.solar.latitude = 35.6812;
  // Rounded to four decimals this is zero, but the minus sign survives: the expected text is
  // -0.0000.
  settings.solar.longitude = -0.00004;
  settings.life.birthDate = "1990-02-28";
  // Not one of the country presets. The stored name has to appear unchanged, without falling back
  // to a preset.
  settings.life.country = "Atlantis";
  // 80.25 has an exact binary form, so it really lies half-way between 80.2 and 80.3. A value such
  // as 80.35 has none and would not test the tie.
  settings.life.expectancyYears = 80.25;
  settings.macOS.showRemaining = true;
  settings.macOS.precision = 3;
  settings.macOS.accent = "purple";
  settings.macOS.statusItemSource = "quarter";
  settings.awareness.thresholdMinutes = 120;
  settings.awareness.checks = {{1.0, "day", std::nullopt, std::nullopt}};
  settings.tui.theme = Theme::TokyoNight;
  settings.tui.motion = Motion::Reduced;
  const std::vector<std::pair<SettingsRow, std::string>> expected{
      {SettingsRow::Day, "[ ]"},
      {SettingsRow::Week, "[x]"},
      {SettingsRow::WeekStartsOn, "Sunday"},
      {SettingsRow::QuarterCycle, "Japan fiscal"},
      {SettingsRow::LifeEstimate, "[ ]"},
      {SettingsRow::DayStart, "06:30"},
      {SettingsRow::DayEnd, "23:00"},
      {SettingsRow::SolarEnabled, "[ ]"},
      {SettingsRow::Location, "35.6812, -0.0000"},
      {SettingsRow::BirthDate, "1990-02-28"},
      {SettingsRow::Country, "Atlantis"},
      {SettingsRow::LifeExpectancy, "80.2 years"},  // half-way goes to the even digit
      {SettingsRow::Display, "Remaining"},
      {SettingsRow::DecimalPlaces, "3"},
      {SettingsRow::Accent, "purple"},
      {SettingsRow::MenuBarSource, "Quarter"},
      {SettingsRow::ReminderAfter, "120 min"},
      {SettingsRow::CheckHistory, "1 checks · Enter to clear"},
      {SettingsRow::Theme, "Tokyo Night"},
      {SettingsRow::Motion, "Reduced"},
  };
  // DayEnd was not set above, so this also shows a default among changed values. The label is
  // added to a failure because the compared texts alone would not always tell which row they
  // belong to, as with the empty boxes.
  for (const auto& [row, text] : expected) {
    EXPECT_EQ(row_value_text(row, settings), text) << row_label(row);
  }

  const Settings defaults;
  EXPECT_EQ(row_value_text(SettingsRow::Location, defaults), "Not configured");
  EXPECT_EQ(row_value_text(SettingsRow::BirthDate, defaults), "Not configured");
  EXPECT_EQ(row_value_text(SettingsRow::LifeExpectancy, defaults), "84.0 years");
  EXPECT_EQ(row_value_text(SettingsRow::MenuBarSource, defaults), "Waking day");
  EXPECT_EQ(row_value_text(SettingsRow::Display, defaults), "Elapsed");
  EXPECT_EQ(row_value_text(SettingsRow::Motion, defaults), "Full");
  // One coordinate without the other counts as no location, so the latitude must not show up on
  // its own.
  Settings half_location = defaults;
  half_location.solar.latitude = 10;
  EXPECT_EQ(row_value_text(SettingsRow::Location, half_location), "Not configured");
  // A source without a label of its own reads as Waking day, the text of the default, and the raw
  // stored string stays hidden.
  Settings unknown_source = defaults;
  unknown_source.macOS.statusItemSource = "yat-event:3";
  EXPECT_EQ(row_value_text(SettingsRow::MenuBarSource, unknown_source), "Waking day");

  // Neighbouring rows of the same section are folded into one entry. If the rows of a section were
  // split up, its title would appear twice here and the comparison would fail, so this checks the
  // grouping as well as the order.
  std::vector<std::string_view> sections;
  for (const SettingsRow row : all_settings_rows()) {
    if (sections.empty() || sections.back() != row_section(row)) {
      sections.push_back(row_section(row));
    }
  }
  EXPECT_EQ(sections,
            (std::vector<std::string_view>{"VISIBLE PROGRESS", "WAKING DAY", "SUN", "LIFE ESTIMATE",
                                           "APPEARANCE", "TIME AWARENESS", "TERMINAL"}));
}

TEST(SettingsScreenDrawing, TheListScrollsToKeepTheSelectionNearTheMiddle) {
  SettingsScreen screen;
  // Motion is the last of 23 rows. Putting it in the middle would leave unused lines below it, so
  // the scroll stops at the end of the list: Motion stands on row 13, the eighth of the nine list
  // lines, and the blank line that follows it is the ninth.
  screen.selected = row_index(SettingsRow::Motion);
  EXPECT_EQ(rows(draw(screen), 5, 12),
            (Rows{
                "│                                                          │",
                "│                                                          │",
                "│    Check history       0 checks · Enter to clear         │",
                "│                                                          │",
                "│  TERMINAL                                                │",
                "│                                                          │",
                "│    Theme               Auto                              │",
                "│                                                          │",
                "│  › Motion              Full                              │",
                "│                                                          │",
                "│  ↑↓ navigate · ←→/Space change · Enter edit · Esc back   │",
                "│  23 / 23                                                 │",
            }));

  // Line 26 of the list in 9 lines: the first line shown is 26 - 4. A label longer than its
  // 20 columns is not cut, and a space still stands between it and the value.
  screen.selected = row_index(SettingsRow::SolarEnabled);
  EXPECT_EQ(rows(draw(screen), 6, 9),
            (Rows{
                "│    Ends                23:00                             │",
                "│                                                          │",
                "│  SUN                                                     │",
                "│                                                          │",
                "│  › Show sunrise and sunset [x]                           │",
                "│                                                          │",
                "│    Location            Not configured                    │",
                "│                                                          │",
                "│  LIFE ESTIMATE                                           │",
            }));
}

TEST(SettingsScreenDrawing, FooterHintsAndMessages) {
  SettingsScreen screen;
  // Location has a hint of its own in place of the general one. As long as no message is set, the
  // last line gives the position, here row 12 of 23.
  screen.selected = row_index(SettingsRow::Location);
  Buffer buffer = draw(screen);
  EXPECT_EQ(rows(buffer, 15, 2),
            (Rows{"│  g current location · Enter coordinates · ←→ no change   │",
                  "│  12 / 23                                                 │"}));

  // A message takes over the line of the position. Its flag picks the colour: true gives the error
  // colour, false the muted one, as the second message shows.
  screen.message = SettingsMessage{"invalid time 7:30; expected HH:MM", true};
  buffer = draw(screen);
  EXPECT_EQ(rows(buffer, 16, 1),
            (Rows{"│  invalid time 7:30; expected HH:MM                       │"}));
  EXPECT_EQ(style_at(buffer, 3, 16), (Style{kErrorColor, false}));

  screen.message = SettingsMessage{"Saved", false};
  buffer = draw(screen);
  EXPECT_EQ(rows(buffer, 16, 1),
            (Rows{"│  Saved                                                   │"}));
  EXPECT_EQ(style_at(buffer, 3, 16), (Style{kColor.muted, false}));
}

// On a short frame the header's blank line goes first, then the header, then the hint: the
// message line stays wherever the list is drawn, so a question asked there is seen.
TEST(SettingsScreenDrawing, ShortFramesKeepTheMessageLine) {
  Settings settings;
  // One check gives the row its longest form in this test. At 50 columns a value has 22 left (50
  // less 6 for border and margins, less 22 for marker and label), so its text ends at "Enter to
  // cl".
  settings.awareness.checks = {{1.0, "day", std::nullopt, std::nullopt}};
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::CheckHistory);
  // This question is 44 characters long, exactly the content width of a 50-column frame, so it
  // appears whole with nothing to spare.
  screen.message = SettingsMessage{"Press Enter again to clear all check history", true};
  struct Case {
    std::uint16_t height;
    Rows inside;  // the rows between the top margin and the bottom margin
  };
  // The content height is the frame height less 6. At 12 that gives two lines of header, a blank,
  // one of list, the hint and the message. At 10 the header is gone, which leaves the list two
  // lines, the second of them blank. At 8 the hint has gone too, and at 7 the message has the
  // single line to itself.
  const std::vector<Case> cases{
      {.height = 12,
       .inside = {"│  Glimra settings                               │",
                  "│  Changes validate and save immediately         │",
                  "│                                                │",
                  "│  › Check history       1 checks · Enter to cl  │",
                  "│  ↑↓ navigate · ←→/Space change · Enter edit ·  │",
                  "│  Press Enter again to clear all check history  │"}},
      {.height = 11,
       .inside = {"│  Glimra settings                               │",
                  "│  Changes validate and save immediately         │",
                  "│  › Check history       1 checks · Enter to cl  │",
                  "│  ↑↓ navigate · ←→/Space change · Enter edit ·  │",
                  "│  Press Enter again to clear all check history  │"}},
      {.height = 10,
       .inside = {"│  › Check history       1 checks · Enter to cl  │",
                  "│                                                │",
                  "│  ↑↓ navigate · ←→/Space change · Enter edit ·  │",
                  "│  Press Enter again to clear all check history  │"}},
      {.height = 9,
       .inside = {"│  › Check history       1 checks · Enter to cl  │",
                  "│  ↑↓ navigate · ←→/Space change · Enter edit ·  │",
                  "│  Press Enter again to clear all check history  │"}},
      {.height = 8,
       .inside = {"│  › Check history       1 checks · Enter to cl  │",
                  "│  Press Enter again to clear all check history  │"}},
      {.height = 7, .inside = {"│  Press Enter again to clear all check history  │"}},
  };
  for (const Case& c : cases) {
    const Rect area{0, 0, 50, c.height};
    const Buffer buffer = draw(screen, settings, area);
    EXPECT_EQ(rows(buffer, 3, c.inside.size()), c.inside) << describe_buffer(buffer);
    // The message is the last content line, so with n expected lines counted from row 3 it stands
    // on row 2 + n: row 8 at height 12, row 3 at height 7.
    EXPECT_EQ(style_at(buffer, 3, static_cast<std::uint16_t>(2 + c.inside.size())),
              (Style{kErrorColor, false}))
        << c.height;
  }
}

TEST(SettingsScreenDrawing, TheFrameNotesTheMessageLinesColumns) {
  // The columns are the width less 6, so 50 gives 44 and 80 gives 74. A frame 6 rows high or 6
  // columns wide has no content area, and the result is 0 however large the other side is.
  const std::vector<std::pair<Rect, std::size_t>> cases{
      {Rect{0, 0, 50, 24}, 44}, {Rect{0, 0, 80, 7}, 74}, {Rect{0, 0, 80, 6}, 0},
      {Rect{0, 0, 6, 24}, 0},   {Rect{0, 0, 0, 0}, 0},
  };
  for (const auto& [area, columns] : cases) {
    SettingsScreen screen;
    // A stale number must be overwritten, also with 0 when there is no message line. Key handling
    // relies on it to decide whether the question about clearing the history can be seen.
    screen.message_columns = 99;
    Buffer buffer(area);
    // Called directly, because draw would put the note into its own copy of the screen.
    draw_settings_screen(buffer, area, Settings{}, screen, kColor);
    EXPECT_EQ(screen.message_columns, columns) << area.width << "x" << area.height;
  }
}

TEST(SettingsScreenDrawing, AnOpenEditorShowsItsTextWithTheCursorMark) {
  Settings settings;
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::DayStart);
  // The cursor counts characters, so 4 puts the mark between the 1 and the 5. The text being
  // edited stands in place of the stored value, here the default 08:00, and the hint line changes
  // to the editor's keys and the expected format.
  screen.editor = SettingsEditor{SettingsRow::DayStart, "08:15", 4};
  const Buffer buffer = draw(screen, settings);
  EXPECT_EQ(rows(buffer, 10, 7), (Rows{
                                     "│  › Starts              08:1▏5                            │",
                                     "│                                                          │",
                                     "│    Ends                23:00                             │",
                                     "│                                                          │",
                                     "│  SUN                                                     │",
                                     "│  Enter save · Esc cancel · ←→ cursor · HH:MM             │",
                                     "│  9 / 23                                                  │",
                                 }));
  // The first digit is at column 25, so the mark after four characters is at 29. It takes the
  // style of a selected value.
  EXPECT_EQ(style_at(buffer, 29, 10), (Style{kColor.text, true}));
}

// Laid out by columns: a wide character takes two, and the text slides sideways so that the
// cursor mark stays on the row, with the border where it belongs.
TEST(SettingsScreenDrawing, AnEditorTextWiderThanItsRowKeepsTheCursorInView) {
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::BirthDate);
  // Twenty wide characters need 40 columns, but a value has 32, from 25 to 56. Fifteen characters
  // and the mark take 31; a sixteenth would bring it to 33, so one column stays empty and no
  // character is cut in half.
  screen.editor = SettingsEditor{SettingsRow::BirthDate, "東京東京東京東京東京東京東京東京東京東京", 20};
  Buffer buffer = draw(screen, Settings{}, Rect{0, 0, 60, 20});
  EXPECT_EQ(rows(buffer, 10, 1),
            (Rows{"│  › Birth date          京東京東京東京東京東京東京東京▏   │"}))
      << describe_buffer(buffer);
  // With the cursor at the start the view slides back: the mark comes first, followed by as many
  // characters as fit, again fifteen.
  screen.editor->cursor = 0;
  buffer = draw(screen, Settings{}, Rect{0, 0, 60, 20});
  EXPECT_EQ(rows(buffer, 10, 1),
            (Rows{"│  › Birth date          ▏東京東京東京東京東京東京東京東   │"}))
      << describe_buffer(buffer);
}

TEST(SettingsScreenDrawing, APickerFilterWiderThanItsLineShowsItsEnd) {
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::Country);
  screen.picker = open_picker(SettingsRow::Country, Settings{});
  // The window has 22 inner columns, and "Filter: " uses eight of them. This text needs 19, eight
  // wide characters and three narrow ones, so characters are dropped from the front until the rest
  // fits into 14: five wide and three narrow take 13, and a sixth wide one would make 15.
  screen.picker->filter = "東京東京東京東京xyz";
  const Buffer buffer = draw(screen, Settings{}, Rect{0, 0, 30, 12});
  EXPECT_EQ(rows(buffer, 3, 1), (Rows{"│ │ Filter: 京東京東京xyz  │ │"})) << describe_buffer(buffer);
}

TEST(SettingsScreenDrawing, PickerWindowCentredOverTheScreen) {
  Settings settings;
  // The stored theme decides which option is highlighted. The colours still come from kColor, the
  // default palette of draw, as the style checks show.
  settings.tui.theme = Theme::Gruvbox;
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::Theme);
  screen.picker = open_picker(SettingsRow::Theme, settings);
  const Buffer buffer = draw(screen, settings);
  // The window is 52 by 16 cells, starts at column 4 and row 2, and blanks out what it covers.
  // What is left beside it belongs to the screen behind: G and C from the header, the T of
  // TERMINAL on row 9, the marker of the selected row and the first digit of 22 / 23.
  EXPECT_EQ(buffer_rows(buffer), (Rows{
                                     "┌ settings ────────────────────────────────────────────────┐",
                                     "│                                                          │",
                                     "│   ┌ select Theme ────────────────────────────────────┐   │",
                                     "│  G│                                                  │   │",
                                     "│  C│ Filter: all                                      │   │",
                                     "│   │                                                  │   │",
                                     "│   │   Auto                                           │   │",
                                     "│   │   Glimra                                         │   │",
                                     "│   │   Color                                          │   │",
                                     "│  T│   Catppuccin                                     │   │",
                                     "│   │   Tokyo Night                                    │   │",
                                     "│  ›│ › Gruvbox                                        │   │",
                                     "│   │   Monochrome                                     │   │",
                                     "│   │                                                  │   │",
                                     "│   │                                                  │   │",
                                     "│  T│                                                  │   │",
                                     "│  2│                                                  │   │",
                                     "│   └──────────────────────────────────────────────────┘   │",
                                     "│                                                          │",
                                     "└──────────────────────────────────────────────────────────┘",
                                 }))
      << describe_buffer(buffer);
  // Like the frame of the screen, the window's border has the default style.
  EXPECT_EQ(style_at(buffer, 4, 2), Style{});
  EXPECT_EQ(style_at(buffer, 6, 4), (Style{kColor.muted, false}));    // Filter:
  EXPECT_EQ(style_at(buffer, 14, 4), (Style{kColor.text, false}));    // all
  EXPECT_EQ(style_at(buffer, 6, 11), (Style{kColor.accent, false}));  // ›
  EXPECT_EQ(style_at(buffer, 8, 11), (Style{kColor.text, true}));     // highlighted label
  EXPECT_EQ(style_at(buffer, 8, 12), (Style{kColor.muted, false}));
}

TEST(SettingsScreenDrawing, PickerOnASmallFrameScrollsAndShowsNoMatches) {
  Settings settings;
  // This is the last preset, so the picker opens with its highlight at the very end and has to
  // scroll before a key is pressed: of ten options the last four are shown.
  settings.life.country = "United States";
  SettingsScreen screen;
  screen.selected = row_index(SettingsRow::Country);
  screen.picker = open_picker(SettingsRow::Country, settings);
  // A window of 26 by 10 with four option lines; the highlight is the last of ten options.
  Buffer buffer = draw(screen, settings, Rect{0, 0, 30, 12});
  EXPECT_EQ(rows(buffer, 1, 10), (Rows{
                                     "│ ┌ select Country ────────┐ │",
                                     "│ │                        │ │",
                                     "│ │ Filter: all            │ │",
                                     "│ │                        │ │",
                                     "│ │   Spain                │ │",
                                     "│ │   Switzerland          │ │",
                                     "│ │   United Kingdom       │ │",
                                     "│ │ › United States        │ │",
                                     "│ │                        │ │",
                                     "│ └────────────────────────┘ │",
                                 }))
      << describe_buffer(buffer);

  // The filter is written straight into the picker, past the key handling that would move the
  // highlight to the first match, so the test resets the highlight itself.
  screen.picker->filter = "zz";
  screen.picker->highlight = 0;
  buffer = draw(screen, settings, Rect{0, 0, 30, 12});
  EXPECT_EQ(rows(buffer, 3, 3),
            (Rows{"│ │ Filter: zz             │ │", "│ │                        │ │",
                  "│ │ No matching options    │ │"}));
  EXPECT_EQ(style_at(buffer, 4, 5), (Style{kErrorColor, false}));
}

TEST(SettingsScreenDrawing, PickerWindowNeedsSixteenByEight) {
  SettingsScreen screen;
  screen.picker = open_picker(SettingsRow::WeekStartsOn, Settings{});
  // Takes the word from the window's title as the sign of a window. The title of the screen
  // behind, settings, does not contain it.
  const auto has_window = [&](Rect area) {
    for (const std::string& row : buffer_rows(draw(screen, Settings{}, area))) {
      if (row.find("select") != std::string::npos) return true;
    }
    return false;
  };
  // Each limit is tried with plenty of room on the other side, so a failure points at one
  // dimension: 15 columns and 7 rows are one short, 8 rows are enough.
  EXPECT_FALSE(has_window(Rect{0, 0, 15, 20}));
  EXPECT_FALSE(has_window(Rect{0, 0, 60, 7}));
  EXPECT_TRUE(has_window(Rect{0, 0, 60, 8}));

  // The smallest window: 12 by 6, with room for the cut filter line only.
  const Buffer buffer = draw(screen, Settings{}, Rect{0, 0, 16, 8});
  EXPECT_EQ(buffer_rows(buffer),
            (Rows{"┌ settings ────┐", "│ ┌ select We┐ │", "│ │          │ │", "│ │ Filter:  │ │",
                  "│ │          │ │", "│ │          │ │", "│ └──────────┘ │", "└──────────────┘"}))
      << describe_buffer(buffer);
}

TEST(SettingsScreenDrawing, TinyFramesDrawWithoutFailing) {
  SettingsScreen screen;
  screen.picker = open_picker(SettingsRow::Motion, Settings{});
  // These sizes include an empty frame, frames smaller than border and margins together, one that
  // is tall but very narrow, and the smallest that still has a window. They exercise the
  // subtractions of fixed margins where nothing is left to subtract from.
  for (const Rect area : {Rect{0, 0, 0, 0}, Rect{0, 0, 1, 1}, Rect{0, 0, 5, 3}, Rect{0, 0, 16, 8},
                          Rect{0, 0, 3, 40}}) {
    const Buffer buffer = draw(screen, Settings{}, area);
    // The main point is that this line is reached for each size; the comparison adds that the
    // buffer kept its area.
    EXPECT_EQ(buffer.area(), area);
  }
}

}  // namespace
}  // namespace glimra::tui
