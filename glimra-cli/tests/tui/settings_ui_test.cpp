/*
 * Drives the settings screen with key sequences and checks the requests it makes, the settings
 * that result and the state left on the screen. A key takes the path of the event loop: draw_frame
 * notes how wide the message line is, handle_settings_key turns the key into a request,
 * LoopStandIn answers it, and take_outcome tells the screen whether that worked. The order
 * matters, because clearing the check history depends on the frame drawn before the key. Tables of
 * whole sequences go through run_cases, while the fixture tests look at the state between keys.
 * Pickers, editors and time arithmetic are also called directly.
 */
#include "tui/settings_ui.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "glimra/settings_file.h"
#include "key_sequences.h"

namespace glimra::tui {
namespace {

using namespace glimra::tui::testing;

using Change = std::function<void(Settings&)>;
// Serves two purposes in the tables: as the file before, it means the defaults; as the file after,
// it means unchanged.
const Change kAsIs = [](Settings&) {};

// saved and info leave the error flag false, and error sets it. The flag decides the colour of the
// message line.
SettingsMessage saved() { return {"Saved", false}; }
SettingsMessage info(std::string text) { return {std::move(text), false}; }
SettingsMessage error(std::string text) { return {std::move(text), true}; }

enum class Open { Nothing, Picker, Editor };

// This frame leaves 74 columns for messages, more than the 44 that the clearing question needs, so
// cases without a frame of their own do not meet that limit.
constexpr Rect kFrame{0, 0, 80, 24};

// What the loop does before every key: draws the screen, which notes what fits on it.
void draw_frame(SettingsScreen& screen, const Settings& live, Rect frame = kFrame) {
  // The buffer is thrown away. What counts is the message_columns that drawing writes into the
  // screen.
  Buffer buffer(frame);
  draw_settings_screen(buffer, frame, live, screen, resolve_palette(Theme::Color, false));
}

KeyEvent ctrl(char32_t letter) { return char_key(letter, {.ctrl = true}); }
KeyEvent alt(char32_t letter) { return char_key(letter, {.alt = true}); }

const std::string kRefused = "configuration changed externally; reload before saving";

// Plays the event loop's part without a disk: it answers the screen's requests as the store
// would, a save or a clearing replacing the stored and the live settings, or, while `refusal`
// is set, refusing them with it.
struct LoopStandIn {
  // Live and stored settings start equal. They can differ later if a test writes to live directly,
  // and the next successful save or clearing makes them equal again.
  explicit LoopStandIn(const Settings& start = {}) : live(start), stored(start) {}

  Settings live;
  Settings stored;
  // Stays in force for each later save or clearing until the test resets it.
  std::optional<std::string> refusal;

  ScreenRequest press(SettingsScreen& screen, const KeyEvent& key, Rect frame = kFrame) {
    // Has to come before the key is handled: the handler goes by the message width noted here, so
    // a key is judged by the frame it was pressed on.
    draw_frame(screen, live, frame);
    // The handler just returns what it wants done. The live settings change in answer, and not at
    // all when the request is refused.
    ScreenRequest request = handle_settings_key(screen, live, key);
    answer(screen, request);
    return request;
  }

  void answer(SettingsScreen& screen, const ScreenRequest& request) {
    // A default outcome means success; a failure holds the refusal text.
    const RequestOutcome outcome =
        refusal ? RequestOutcome(std::unexpected(*refusal)) : RequestOutcome();
    // In front of :: the name request is looked up as a namespace or type, so the parameter of the
    // same name does not get in the way.
    if (const auto* save = std::get_if<request::SaveSettings>(&request)) {
      // The settings are replaced as a whole and not merged, so a save request must also carry the
      // values that the key did not touch.
      if (outcome) stored = live = save->settings;
    } else if (std::holds_alternative<request::ClearCheckHistory>(request)) {
      if (outcome) {
        live.awareness.checks.clear();
        stored = live;
      }
    } else {
      // Requests such as Stay, Close and Quit have no outcome to report, so take_outcome is not
      // called for them.
      return;
    }
    // Failures are passed on as well as successes: the screen needs both to set its message and to
    // decide whether an open picker or editor closes.
    take_outcome(screen, request, outcome);
  }
};

bool leaves_the_screen(const ScreenRequest& request) {
  return std::holds_alternative<request::Close>(request) ||
         std::holds_alternative<request::Quit>(request);
}

// A key sequence on one row of a settings file, and what the file and the screen show after it.
struct KeyCase {
  std::string_view name;
  Change given;  // the file before, from the defaults
  SettingsRow row;
  std::vector<KeyEvent> keys;
  Change change;  // the file after, from the file before
  std::optional<SettingsMessage> message;
  // The default is a check too: run_cases then requires that both picker and editor are closed at
  // the end.
  Open open = Open::Nothing;
  Rect frame = kFrame;  // the size of the screen the keys are pressed on
};

void run_cases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings start;
    c.given(start);

    LoopStandIn loop(start);
    SettingsScreen screen;
    // Selecting the row directly keeps moves out of the sequence, so a case shows the effect of
    // its own keys alone.
    screen.selected = row_index(c.row);
    for (const KeyEvent& key : c.keys) {
      // No sequence may close or quit the screen, so Esc can be used in the tables just where a
      // picker or an editor is open to take it.
      EXPECT_FALSE(leaves_the_screen(loop.press(screen, key, c.frame))) << describe(key);
    }

    // The expected file is the start plus the change. Comparing the encoded text of the whole
    // settings also catches a value that a key altered by mistake.
    Settings expected = start;
    c.change(expected);
    EXPECT_EQ(encode_settings(loop.stored), encode_settings(expected));
    EXPECT_EQ(encode_settings(loop.live), encode_settings(expected));
    EXPECT_EQ(screen.message, c.message);
    EXPECT_EQ(screen.picker.has_value(), c.open == Open::Picker);
    EXPECT_EQ(screen.editor.has_value(), c.open == Open::Editor);
    // A sequence that moves away has to be back on its row by the end, as the Up and Down cases
    // are.
    EXPECT_EQ(screen.selected, row_index(c.row));
  }
}

Change visible(std::vector<Period> periods) {
  // The list is captured by value because the returned Change is called after the parameter is
  // gone.
  return [periods](Settings& s) { s.visible = periods; };
}

TEST(SettingsScreenKeys, StepsOfEveryRow) {
  using enum Period;
  using R = SettingsRow;
  // Location and BirthDate have no next value to step to. The arrows leave the file alone and give
  // advice, so these are the two cases of the table that save nothing.
  const auto location = [](Settings& s) {
    s.solar.latitude = 35.68;
    s.solar.longitude = 139.76;
  };
  // Space steps forward even on a row with an editor, such as DayStart; Enter does so on rows with
  // neither picker nor editor. Switching a period off removes it and keeps the rest in order, but
  // switching one on sorts the whole list: Year, Day with Life added becomes Day, Year, Life.
  // Times wrap at midnight: 00:10 less 15 minutes is -5, which is 23:55. Life expectancy is
  // clamped, so 149.5 goes to 150 and stays there, yet 0.5 is not raised by a step down. A step
  // that changes nothing still saves.
  run_cases({
      {"day off keeps the order of the rest", visible({Week, Month, Day}), R::Day, {kRight},
       visible({Week, Month}), saved()},
      {"day on sorts into period order", visible({Week, Month}), R::Day, {kRight},
       visible({Day, Week, Month}), saved()},
      {"week with Left", kAsIs, R::Week, {kLeft}, visible({Day, Month, Quarter, Year, Life}),
       saved()},
      {"month with Enter", kAsIs, R::Month, {kEnter}, visible({Day, Week, Quarter, Year, Life}),
       saved()},
      {"quarter with Space", kAsIs, R::Quarter, keys({" "}),
       visible({Day, Week, Month, Year, Life}), saved()},
      {"year twice", kAsIs, R::Year, {kRight, kRight}, kAsIs, saved()},
      {"life estimate back on", visible({Year, Day}), R::LifeEstimate, {kLeft},
       visible({Day, Year, Life}), saved()},
      {"week start toggles", kAsIs, R::WeekStartsOn, {kLeft},
       [](Settings& s) { s.week.startsOn = WeekStart::Sunday; }, saved()},
      {"week start toggles back", [](Settings& s) { s.week.startsOn = WeekStart::Sunday; },
       R::WeekStartsOn, {kRight}, [](Settings& s) { s.week.startsOn = WeekStart::Monday; },
       saved()},
      {"quarter cycle toggles", kAsIs, R::QuarterCycle, {kRight},
       [](Settings& s) { s.quarter.cycle = QuarterCycle::JapanFiscal; }, saved()},
      {"start 15 minutes earlier past midnight", [](Settings& s) { s.day.start = "00:10"; },
       R::DayStart, {kLeft}, [](Settings& s) { s.day.start = "23:55"; }, saved()},
      {"start 15 minutes later", kAsIs, R::DayStart, keys({" "}),
       [](Settings& s) { s.day.start = "08:15"; }, saved()},
      {"end 15 minutes later past midnight", [](Settings& s) { s.day.end = "23:50"; }, R::DayEnd,
       {kRight}, [](Settings& s) { s.day.end = "00:05"; }, saved()},
      {"sun toggles with Enter", kAsIs, R::SolarEnabled, {kEnter},
       [](Settings& s) { s.solar.enabled = false; }, saved()},
      {"location is typed, not stepped", location, R::Location, {kRight}, kAsIs,
       info("Press Enter to edit")},
      {"birth date is typed, not stepped", kAsIs, R::BirthDate, {kLeft}, kAsIs,
       info("Press Enter to edit")},
      {"country wraps to the first preset", [](Settings& s) { s.life.country = "United States"; },
       R::Country, {kRight},
       [](Settings& s) {
         // Stepping past the last preset comes round to the first. A preset brings its own life
         // expectancy, and both values change in the same save.
         s.life.country = "Australia";
         s.life.expectancyYears = 83;
       },
       saved()},
      {"country wraps to the last preset", [](Settings& s) { s.life.country = "Australia"; },
       R::Country, {kLeft},
       [](Settings& s) {
         s.life.country = "United States";
         s.life.expectancyYears = 79;
       },
       saved()},
      {"an unknown country counts as the first preset",
       [](Settings& s) { s.life.country = "Atlantis"; }, R::Country, {kRight},
       [](Settings& s) {
         // The unknown name is treated as index 0, the place of Australia, so Right continues with
         // index 1.
         s.life.country = "Canada";
         s.life.expectancyYears = 82;
       },
       saved()},
      {"expectancy one year more", [](Settings& s) { s.life.expectancyYears = 80.5; },
       R::LifeExpectancy, {kRight}, [](Settings& s) { s.life.expectancyYears = 81.5; }, saved()},
      {"expectancy stops at 150", [](Settings& s) { s.life.expectancyYears = 149.5; },
       R::LifeExpectancy, {kRight, kRight}, [](Settings& s) { s.life.expectancyYears = 150; },
       saved()},
      {"expectancy stops at 1", [](Settings& s) { s.life.expectancyYears = 1.5; },
       R::LifeExpectancy, {kLeft, kLeft}, [](Settings& s) { s.life.expectancyYears = 1; },
       saved()},
      {"expectancy below 1 is not raised by Left",
       [](Settings& s) { s.life.expectancyYears = 0.5; }, R::LifeExpectancy, {kLeft}, kAsIs,
       saved()},
      {"expectancy below 1 gains a year with Right",
       [](Settings& s) { s.life.expectancyYears = 0.5; }, R::LifeExpectancy, {kRight},
       [](Settings& s) { s.life.expectancyYears = 1.5; }, saved()},
      {"display toggles", kAsIs, R::Display, {kRight},
       [](Settings& s) { s.macOS.showRemaining = true; }, saved()},
      {"precision wraps from 3 to 0", [](Settings& s) { s.macOS.precision = 3; },
       R::DecimalPlaces, {kRight}, [](Settings& s) { s.macOS.precision = 0; }, saved()},
      {"precision wraps from 0 to 3", [](Settings& s) { s.macOS.precision = 0; },
       R::DecimalPlaces, {kLeft}, [](Settings& s) { s.macOS.precision = 3; }, saved()},
      {"accent wraps backwards", kAsIs, R::Accent, {kLeft},
       [](Settings& s) { s.macOS.accent = "monochrome"; }, saved()},
      {"accent forwards", kAsIs, R::Accent, {kRight},
       [](Settings& s) { s.macOS.accent = "system"; }, saved()},
      {"source with Enter wraps", [](Settings& s) { s.macOS.statusItemSource = "life"; },
       R::MenuBarSource, {kEnter}, [](Settings& s) { s.macOS.statusItemSource = "day"; },
       saved()},
      {"source backwards wraps", kAsIs, R::MenuBarSource, {kLeft},
       [](Settings& s) { s.macOS.statusItemSource = "life"; }, saved()},
      {"reminder with Enter", kAsIs, R::ReminderAfter, {kEnter},
       [](Settings& s) { s.awareness.thresholdMinutes = 95; }, saved()},
      {"reminder stays at 480 and still saves",
       [](Settings& s) { s.awareness.thresholdMinutes = 480; }, R::ReminderAfter, {kRight},
       kAsIs, saved()},
      {"reminder stops at 5", [](Settings& s) { s.awareness.thresholdMinutes = 7; },
       R::ReminderAfter, {kLeft}, [](Settings& s) { s.awareness.thresholdMinutes = 5; },
       saved()},
      {"check history saves unchanged", kAsIs, R::CheckHistory, {kRight}, kAsIs, saved()},
      {"theme steps in screen order", [](Settings& s) { s.tui.theme = Theme::Glimra; },
       R::Theme, {kRight}, [](Settings& s) { s.tui.theme = Theme::Color; }, saved()},
      {"theme wraps backwards", kAsIs, R::Theme, {kLeft},
       [](Settings& s) { s.tui.theme = Theme::Monochrome; }, saved()},
      {"motion wraps forwards", [](Settings& s) { s.tui.motion = Motion::Off; }, R::Motion,
       {kRight}, [](Settings& s) { s.tui.motion = Motion::Full; }, saved()},
      {"motion backwards", kAsIs, R::Motion, {kLeft},
       [](Settings& s) { s.tui.motion = Motion::Off; }, saved()},
  });
}

TEST(SettingsScreenKeys, EnterOpensPickersAndEditors) {
  using R = SettingsRow;
  // Walks the full list of rows, so the ones named in neither condition are checked as well: for
  // them Enter must open nothing.
  for (const SettingsRow row : all_settings_rows()) {
    SCOPED_TRACE(row_label(row));
    const bool picker = row == R::WeekStartsOn || row == R::QuarterCycle || row == R::Country ||
                        row == R::Display || row == R::DecimalPlaces || row == R::Accent ||
                        row == R::Theme || row == R::Motion;
    const bool editor = row == R::DayStart || row == R::DayEnd || row == R::Location ||
                        row == R::BirthDate || row == R::LifeExpectancy;
    EXPECT_EQ(row_enter_action(row) == EnterAction::OpenPicker, picker);
    EXPECT_EQ(row_enter_action(row) == EnterAction::OpenEditor, editor);
  }
  // Left comes first to leave a message behind: Saved on Theme, the advice to press Enter on
  // Location. Opening the picker or the editor must then remove it. The step that Left made on
  // Theme stays saved.
  run_cases({
      {"picker clears the message", kAsIs, R::Theme, {kLeft, kEnter}, [](Settings& s) {
         s.tui.theme = Theme::Monochrome;
       },
       std::nullopt, Open::Picker},
      {"editor clears the message", kAsIs, R::Location, {kLeft, kEnter}, kAsIs, std::nullopt,
       Open::Editor},
  });
}

TEST(SettingsScreenKeys, Pickers) {
  using R = SettingsRow;
  const auto gruvbox = [](Settings& s) { s.tui.theme = Theme::Gruvbox; };
  // Typing moves the highlight to the first match, so from Gruvbox the filter o lands on Auto. In
  // Accent the filter g leaves Glimra, Orange and Green, and End takes Green. The third Backspace
  // after zz meets an empty filter and does no harm. A pasted text loses its line break and escape
  // character and filters as TOKyo. In the Ctrl and Alt case a filter f would have dropped
  // Reduced, so saving Reduced shows that no letter got through.
  run_cases({
      {"Enter keeps the highlighted current value", gruvbox, R::Theme, {kEnter, kEnter}, kAsIs,
       saved()},
      {"filter o highlights the first match", gruvbox, R::Theme, keys({kEnter, "o", kEnter}),
       [](Settings& s) { s.tui.theme = Theme::Auto; }, saved()},
      {"filter ok leaves Tokyo Night", gruvbox, R::Theme, keys({kEnter, "ok", kEnter}),
       [](Settings& s) { s.tui.theme = Theme::TokyoNight; }, saved()},
      {"filter ignores case", kAsIs, R::QuarterCycle, keys({kEnter, "JAPAN", kEnter}),
       [](Settings& s) { s.quarter.cycle = QuarterCycle::JapanFiscal; }, saved()},
      {"no match refuses Enter and stays open", kAsIs, R::Theme, keys({kEnter, "zz", kEnter}),
       kAsIs, error("No matching option"), Open::Picker},
      {"q is typed into the filter", kAsIs, R::Motion, keys({kEnter, "q", kEnter}), kAsIs,
       error("No matching option"), Open::Picker},
      {"Backspace widens the filter again", kAsIs, R::Accent,
       keys({kEnter, "zz", kBackspace, kBackspace, kBackspace, kDown, kEnter}),
       [](Settings& s) { s.macOS.accent = "system"; }, saved()},
      {"country sets the years in one save", [](Settings& s) { s.life.country = "Canada"; },
       R::Country, keys({kEnter, "spa", kEnter}),
       [](Settings& s) {
         s.life.country = "Spain";
         s.life.expectancyYears = 84;
       },
       saved()},
      {"Down stops at the last option", kAsIs, R::Motion, {kEnter, kDown, kDown, kDown, kEnter},
       [](Settings& s) { s.tui.motion = Motion::Off; }, saved()},
      {"Up stops at the first option", kAsIs, R::WeekStartsOn, {kEnter, kUp, kUp, kEnter},
       kAsIs, saved()},
      {"End and Home", kAsIs, R::DecimalPlaces, {kEnter, kHome, kEnd, kEnter},
       [](Settings& s) { s.macOS.precision = 3; }, saved()},
      {"End on the filtered list", kAsIs, R::Accent, keys({kEnter, "g", kEnd, kEnter}),
       [](Settings& s) { s.macOS.accent = "green"; }, saved()},
      {"display highlights remaining", [](Settings& s) { s.macOS.showRemaining = true; },
       R::Display, {kEnter, kUp, kEnter}, [](Settings& s) { s.macOS.showRemaining = false; },
       saved()},
      {"week start by name", kAsIs, R::WeekStartsOn, keys({kEnter, "sun", kEnter}),
       [](Settings& s) { s.week.startsOn = WeekStart::Sunday; }, saved()},
      {"keys the picker ignores", kAsIs, R::Theme,
       {kEnter, kLeft, kRight, kPageUp, kPageDown, kTab, kDelete, kDown, kEnter},
       [](Settings& s) { s.tui.theme = Theme::Glimra; }, saved()},
      {"Esc changes nothing", kAsIs, R::Theme, keys({kEnter, "gru", kEsc}), kAsIs,
       info("Selection cancelled")},
      {"e and Esc close the picker, not the screen", kAsIs, R::Motion, keys({kEnter, "e", kEsc}),
       kAsIs, info("Selection cancelled")},
      {"a paste filters as one line", gruvbox, R::Theme,
       {kEnter, paste_event("TOK\r\nyo\x1b"), kEnter},
       [](Settings& s) { s.tui.theme = Theme::TokyoNight; }, saved()},
      {"Ctrl and Alt letters do not filter", kAsIs, R::Motion,
       {kEnter, kDown, ctrl('f'), alt('f'), ctrl(' '), kEnter},
       [](Settings& s) { s.tui.motion = Motion::Reduced; }, saved()},
  });
}

TEST(SettingsScreenKeys, PickerOpensOnTheCurrentValue) {
  Settings settings;
  settings.tui.theme = Theme::Gruvbox;
  settings.macOS.precision = 2;
  settings.macOS.showRemaining = true;
  settings.life.country = "Atlantis";
  // The highlight is an index from 0 into the unfiltered options; Gruvbox is the sixth theme. A
  // stored value that is not among the options, such as Atlantis, gives 0 and not the index of the
  // default country.
  EXPECT_EQ(open_picker(SettingsRow::Theme, settings).highlight, 5u);
  EXPECT_EQ(open_picker(SettingsRow::DecimalPlaces, settings).highlight, 2u);
  EXPECT_EQ(open_picker(SettingsRow::Display, settings).highlight, 1u);
  EXPECT_EQ(open_picker(SettingsRow::Country, settings).highlight, 0u);
  EXPECT_EQ(open_picker(SettingsRow::Country, Settings{}).highlight, 5u);  // Japan

  std::vector<std::string_view> labels;
  // Matching ignores case and keeps the order of the full list. Glimra and Catppuccin drop out
  // because they have no o.
  for (const PickerOption& option : filtered_options(SettingsRow::Theme, "O")) {
    labels.push_back(option.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string_view>{"Auto", "Color", "Tokyo Night", "Gruvbox",
                                                    "Monochrome"}));
  // Day has no picker, so it gets a general word in place of a name of its own.
  EXPECT_EQ(picker_label(SettingsRow::Day), "option");
  EXPECT_EQ(picker_label(SettingsRow::Country), "Country");
}

// Every picker's options, label and value, in the order the window lists them.
TEST(SettingsScreenKeys, PickerOptionsOfEveryRow) {
  using R = SettingsRow;
  // Options are joined as label/value, so both the names shown and the values stored are pinned
  // down with their order. MenuBarSource has no picker and must give an empty list. Country is not
  // in the table: its options carry years, and the loop requires years to be absent.
  const std::vector<std::pair<SettingsRow, std::string>> cases{
      {R::WeekStartsOn, "Monday/monday Sunday/sunday"},
      {R::QuarterCycle, "Calendar/calendar Japan fiscal/japanFiscal"},
      {R::Display, "Elapsed/elapsed Remaining/remaining"},
      {R::DecimalPlaces, "0/0 1/1 2/2 3/3"},
      {R::Accent,
       "Glimra/glimra System/system Orange/orange Blue/blue Green/green Purple/purple "
       "Monochrome/monochrome"},
      {R::Theme,
       "Auto/auto Glimra/glimra Color/color Catppuccin/catppuccin Tokyo Night/tokyoNight "
       "Gruvbox/gruvbox Monochrome/monochrome"},
      {R::Motion, "Full/full Reduced/reduced Off/off"},
      {R::MenuBarSource, ""},
  };
  for (const auto& [row, expected] : cases) {
    std::string options;
    for (const PickerOption& option : picker_options(row)) {
      if (!options.empty()) options += ' ';
      options += fmt::format("{}/{}", option.label, option.value);
      EXPECT_FALSE(option.years);
    }
    EXPECT_EQ(options, expected) << row_label(row);
  }
}

TEST(SettingsScreenKeys, PickerValuesThatDoNotFit) {
  const Settings settings;
  // An option that none of these rows offers. Keys cannot produce it, because a picker chooses
  // from its own list, so settings_with_option is called directly.
  const PickerOption odd{"Odd", "odd", std::nullopt};
  using R = SettingsRow;
  const std::vector<std::pair<SettingsRow, std::string_view>> cases{
      {R::WeekStartsOn, "Unsupported week start"},
      {R::QuarterCycle, "Unsupported quarter cycle"},
      {R::DecimalPlaces, "Unsupported precision"},
      {R::Display, "Unsupported display mode"},
      {R::Theme, "Unsupported theme"},
      {R::Motion, "Unsupported motion setting"},
      {R::Location, "This setting does not use a picker"},
  };
  for (const auto& [row, message] : cases) {
    EXPECT_EQ(settings_with_option(row, odd, settings).error(), message) << row_label(row);
  }
  // The plus sign is accepted, which shows that the value is read as a number and not compared
  // with the texts of the options.
  const auto precision = settings_with_option(R::DecimalPlaces, {"+2", "+2", {}}, settings);
  EXPECT_EQ(precision->macOS.precision, 2);
  // Refused as too large. Cut down to eight bits, 256 would turn into 0, which is a valid
  // precision.
  EXPECT_EQ(settings_with_option(R::DecimalPlaces, {"256", "256", {}}, settings).error(),
            "Unsupported precision");
}

// Location and BirthDate are empty by default and can be typed into at once; the other rows open
// with their value and the cursor behind it, so the sequences edit or erase it first. In the last
// case 08:00 becomes 8:00, then 18:00, 1:00 and 19:00, and the Up, Down, PgUp and Tab that follow
// leave the text alone.
TEST(SettingsScreenKeys, Editors) {
  using R = SettingsRow;
  const auto location = [](Settings& s) {
    s.solar.latitude = 35.68;
    s.solar.longitude = 139.76;
  };
  // Latitude and longitude are removed together, both for OFF and for a blank text.
  const auto no_location = [](Settings& s) {
    s.solar.latitude.reset();
    s.solar.longitude.reset();
  };
  // The result that several routes must reach. With the paste, 02-28 gets 19 and then 90- put in
  // front, which works only if the cursor ends up behind the pasted 19.
  const auto born = [](Settings& s) { s.life.birthDate = "1990-02-28"; };
  // Text that cannot be read and text that fails validation end the same way: the error is shown
  // and the editor stays open. "10, 1,5" is split at its first comma, which makes 1,5 the bad
  // longitude, while "95, 10" reads well and fails on its range. For the expectancy the word years
  // is taken off repeatedly, so "80 years years" is 80. Ctrl+W removes the trailing blanks
  // together with the word before them. The paste drops its control characters and the line
  // separator, leaving .7 between 139 and 6.
  run_cases({
      {"start typed over the last digits", kAsIs, R::DayStart,
       keys({kEnter, kBackspace, kBackspace, "15", kEnter}),
       [](Settings& s) { s.day.start = "08:15"; }, saved()},
      {"end trimmed", kAsIs, R::DayEnd, keys({kEnter, erase_all(), " 22:30\t", kEnter}),
       [](Settings& s) { s.day.end = "22:30"; }, saved()},
      {"start refused by validation stays open", kAsIs, R::DayStart,
       keys({kEnter, erase_all(), "7:30", kEnter}), kAsIs,
       error("invalid time 7:30; expected HH:MM"), Open::Editor},
      {"location with spaces around the comma", kAsIs, R::Location,
       keys({kEnter, " 35.68 ,139.76 ", kEnter}), location, saved()},
      {"location OFF clears both", location, R::Location,
       keys({kEnter, erase_all(), "OFF", kEnter}), no_location, saved()},
      {"blank location clears both", location, R::Location,
       keys({kEnter, erase_all(), "  ", kEnter}), no_location, saved()},
      {"location without a comma", kAsIs, R::Location, keys({kEnter, "35.68", kEnter}), kAsIs,
       error("Use latitude, longitude"), Open::Editor},
      {"location with a bad latitude", kAsIs, R::Location, keys({kEnter, "north, 10", kEnter}),
       kAsIs, error("Invalid latitude"), Open::Editor},
      {"location with a bad longitude", kAsIs, R::Location, keys({kEnter, "10, 1,5", kEnter}),
       kAsIs, error("Invalid longitude"), Open::Editor},
      {"location out of range", kAsIs, R::Location, keys({kEnter, "95, 10", kEnter}), kAsIs,
       error("solar.latitude must be between -90 and 90"), Open::Editor},
      {"location with exponent and sign", kAsIs, R::Location,
       keys({kEnter, "+3.5e1, -1.2E2", kEnter}),
       [](Settings& s) {
         // +3.5e1 is 35 and -1.2E2 is -120, so both signs and both spellings of the exponent are
         // read.
         s.solar.latitude = 35;
         s.solar.longitude = -120;
       },
       saved()},
      {"birth date set", kAsIs, R::BirthDate, keys({kEnter, "1990-02-28", kEnter}), born,
       saved()},
      {"blank birth date removes it", born, R::BirthDate,
       keys({kEnter, erase_all(), " ", kEnter}), [](Settings& s) { s.life.birthDate.reset(); },
       saved()},
      {"birth date that does not exist", kAsIs, R::BirthDate,
       keys({kEnter, "1990-02-30", kEnter}), kAsIs, error("life.birthDate must use YYYY-MM-DD"),
       Open::Editor},
      {"expectancy in years", kAsIs, R::LifeExpectancy,
       keys({kEnter, erase_all(), " 80 years years ", kEnter}),
       [](Settings& s) { s.life.expectancyYears = 80; }, saved()},
      {"expectancy with a fraction", kAsIs, R::LifeExpectancy,
       keys({kEnter, erase_all(), "80.5", kEnter}),
       [](Settings& s) { s.life.expectancyYears = 80.5; }, saved()},
      {"expectancy in words", kAsIs, R::LifeExpectancy,
       keys({kEnter, erase_all(), "eighty", kEnter}), kAsIs, error("Invalid life expectancy"),
       Open::Editor},
      {"expectancy zero", kAsIs, R::LifeExpectancy, keys({kEnter, erase_all(), "0", kEnter}),
       kAsIs, error("life.expectancyYears must be greater than 0 and at most 150"),
       Open::Editor},
      {"Esc changes nothing", kAsIs, R::DayStart, keys({kEnter, erase_all(), "09:00", kEsc}),
       kAsIs, info("Edit cancelled")},
      {"q, e, j and k are typed", kAsIs, R::BirthDate, keys({kEnter, "qejk", kEnter}), kAsIs,
       error("life.birthDate must use YYYY-MM-DD"), Open::Editor},
      {"a paste is typed at the cursor as one line", kAsIs, R::Location,
       keys({kEnter, "35.68, 139", paste_event("\r\n.7\t\x1b\x7f\u0085\u2028"), "6", kEnter}),
       location, saved()},
      {"the cursor moves past a paste", kAsIs, R::BirthDate,
       keys({kEnter, "02-28", kHome, paste_event("19"), "90-", kEnter}), born, saved()},
      {"Ctrl+A and Ctrl+E move to the start and the end", kAsIs, R::BirthDate,
       keys({kEnter, "02-28", ctrl('a'), "1990-", ctrl('e'), kEnter}), born, saved()},
      {"Ctrl+U deletes up to the cursor", kAsIs, R::BirthDate,
       keys({kEnter, "xx1990-02-28", kHome, kRight, kRight, ctrl('u'), kEnter}), born, saved()},
      {"Ctrl+W deletes the word before the cursor", kAsIs, R::Location,
       keys({kEnter, "35.68, 139.76 north  ", ctrl('w'), kEnter}), location, saved()},
      {"other Ctrl and Alt letters type nothing", kAsIs, R::BirthDate,
       keys({kEnter, "1990-02-28", ctrl('b'), alt('a'), char_key('a', {.alt = true, .ctrl = true}),
             alt('w'), ctrl(' '), kEnter}),
       born, saved()},
      {"arrows and Delete move and remove by characters", kAsIs, R::DayStart,
       keys({kEnter, kHome, kDelete, "1", kEnd, kLeft, kLeft, kLeft, kBackspace, "9", kUp, kDown,
             kPageUp, kTab, kEnter}),
       [](Settings& s) { s.day.start = "19:00"; }, saved()},
  });
}

TEST(SettingsScreenKeys, EditorCursorKeepsCharactersWhole) {
  // The cursor counts characters and not bytes. After the first keys the text has 4 characters in
  // 8 bytes, and the cursor at its end is 4.
  SettingsEditor editor{SettingsRow::BirthDate, "", 0};
  for (const KeyEvent& key : keys({"aé", kLeft, "ß", kEnd, "€"})) handle_editor_key(editor, key);
  EXPECT_EQ(editor.text, "aßé€");
  EXPECT_EQ(editor.cursor, 4u);
  EXPECT_EQ(text_with_cursor(editor), "aßé€▏");
  // Left goes in front of the last character, and Backspace then has to remove both bytes of the
  // é. Taking one byte would leave broken UTF-8.
  for (const KeyEvent& key : keys({kLeft, kBackspace})) handle_editor_key(editor, key);
  EXPECT_EQ(editor.text, "aß€");
  EXPECT_EQ(text_with_cursor(editor), "aß▏€");
  // From position 2, four Lefts stop at 0. Backspace has nothing to remove there, and Delete takes
  // the a behind the cursor.
  for (const KeyEvent& key : keys({kLeft, kLeft, kLeft, kLeft, kBackspace, kDelete})) {
    handle_editor_key(editor, key);
  }
  EXPECT_EQ(text_with_cursor(editor), "▏ß€");
  // Three Rights stop at the end, position 2, where Delete does nothing. The new character is then
  // added as one, although it has four bytes.
  for (const KeyEvent& key : keys({kRight, kRight, kRight, kDelete, "😀"})) {
    handle_editor_key(editor, key);
  }
  EXPECT_EQ(text_with_cursor(editor), "ß€😀▏");
  // 0xD800 is a surrogate, which UTF-8 cannot encode, so the replacement character goes in for it.
  handle_editor_key(editor, char_key(0xD800));  // no character: the text stays UTF-8
  EXPECT_EQ(editor.text, "ß€😀\uFFFD");
}

TEST(SettingsScreenKeys, EditorTextSlidesToKeepTheCursorInView) {
  struct Case {
    std::string_view text;
    std::size_t cursor;
    // The width for text and mark together; the mark uses one column of it.
    std::size_t columns;
    std::string_view shown;
  };
  // With 12 columns, 11 are left beside the mark, and the last 11 characters of the second text
  // are "28 and more". With the cursor inside the text, what stands before it comes first: cursor
  // 10 in 8 columns gives seven characters and the mark at the right edge. Five wide characters
  // and the mark take 11 columns, and a sixth would need 13. In 4 columns one wide character fits,
  // since two and the mark need 5. Zero columns give an empty text without even the mark.
  const std::vector<Case> cases{
      {.text = "08:15", .cursor = 5, .columns = 12, .shown = "08:15▏"},
      {.text = "1990-02-28 and more", .cursor = 19, .columns = 12, .shown = "28 and more▏"},
      {.text = "1990-02-28 and more", .cursor = 0, .columns = 12, .shown = "▏1990-02-28 "},
      {.text = "1990-02-28 and more", .cursor = 10, .columns = 8, .shown = "0-02-28▏"},
      // By columns: a wide character takes two, and one across the edge goes whole.
      {.text = "東京東京東京東京", .cursor = 8, .columns = 12, .shown = "京東京東京▏"},
      {.text = "東京東京東京東京", .cursor = 0, .columns = 12, .shown = "▏東京東京東"},
      {.text = "東京東京東京東京", .cursor = 3, .columns = 4, .shown = "東▏"},
      {.text = "abc", .cursor = 3, .columns = 0, .shown = ""},
  };
  for (const Case& c : cases) {
    const SettingsEditor editor{SettingsRow::BirthDate, std::string(c.text), c.cursor};
    EXPECT_EQ(text_with_cursor(editor, c.columns), c.shown) << c.text << " at " << c.cursor;
  }
}

TEST(SettingsScreenKeys, EditorInitialTexts) {
  Settings settings;
  // A whole number must open without a decimal part, as 35, and a fraction with no padding, as
  // -139.125.
  settings.solar.latitude = 35.0;
  settings.solar.longitude = -139.125;
  settings.life.birthDate = "1990-02-28";
  const std::vector<std::tuple<SettingsRow, std::string, std::string_view>> cases{
      {SettingsRow::DayStart, "08:00", "HH:MM"},
      {SettingsRow::DayEnd, "23:00", "HH:MM"},
      {SettingsRow::Location, "35, -139.125", "latitude, longitude · blank clears"},
      {SettingsRow::BirthDate, "1990-02-28", "YYYY-MM-DD · blank clears"},
      {SettingsRow::LifeExpectancy, "84", "years from 1 to 150"},
  };
  for (const auto& [row, text, hint] : cases) {
    const SettingsEditor editor = open_editor(row, settings);
    EXPECT_EQ(editor.text, text);
    // These texts are plain ASCII, so their length in bytes equals the cursor position in
    // characters.
    EXPECT_EQ(editor.cursor, text.size());
    EXPECT_EQ(editor_hint(row), hint);
  }
  EXPECT_EQ(editor_hint(SettingsRow::Theme), "type a value");

  // A latitude alone does not make a location, so the editor opens empty and does not offer half a
  // pair.
  settings.solar.longitude.reset();
  settings.life.expectancyYears = 84.5;
  settings.life.birthDate.reset();
  EXPECT_EQ(open_editor(SettingsRow::Location, settings).text, "");
  EXPECT_EQ(open_editor(SettingsRow::LifeExpectancy, settings).text, "84.5");
  EXPECT_EQ(open_editor(SettingsRow::BirthDate, settings).text, "");
  settings.life.expectancyYears = 0.1;
  EXPECT_EQ(open_editor(SettingsRow::LifeExpectancy, settings).text, "0.1");
  // As the settings file writes numbers, never hundreds of digits.
  settings.life.expectancyYears = 5e-324;
  EXPECT_EQ(open_editor(SettingsRow::LifeExpectancy, settings).text, "5e-324");
  // The two notations side by side: 1e-7 gets an exponent, with no zero before the 7, while
  // -0.00001 is still written in plain digits.
  settings.solar.latitude = 1e-7;
  settings.solar.longitude = -0.00001;
  EXPECT_EQ(open_editor(SettingsRow::Location, settings).text, "1e-7, -0.00001");
  // Theme has no editor. A text for it is refused with advice and not applied, even when a caller
  // goes past the keys.
  EXPECT_EQ(settings_with_text(SettingsRow::Theme, "x", settings).error(),
            "This setting is changed with arrows or Space");
}

TEST(SettingsScreenKeys, ClearingTheCheckHistory) {
  // The checks differ in which optional parts are filled in. The collapsed source is there because
  // clearing must remove the checks alone and leave the rest of awareness as it was.
  const auto checks = [](Settings& s) {
    s.awareness.checks = {{1700000000.5, "day", "Terminal", std::nullopt},
                          {1700000100.25, "week", std::nullopt, "com.example"}};
    s.awareness.collapsedSources = {"week"};
  };
  const auto cleared = [](Settings& s) { s.awareness.checks.clear(); };
  // The question sets the error flag although nothing has failed, which draws it in the error
  // colour.
  const auto ask = error("Press Enter again to clear all check history");
  using R = SettingsRow;
  // The second Enter clears if nothing came in between; after a move or a step, Enter must ask
  // again. PgUp goes six rows up, from Check history, the 21st, to Life expectancy, the 15th,
  // where Right turns 84 into 85. The question needs 44 columns and one line, and a frame loses 6
  // of each to border and margins. So 50 by 7 just fits, 49 columns are one short, and 6 rows
  // leave no line, in which case nothing is shown and nothing is cleared.
  run_cases({
      {"Enter twice clears", checks, R::CheckHistory, {kEnter, kEnter}, cleared,
       info("Check history cleared")},
      {"the first Enter asks", checks, R::CheckHistory, {kEnter}, kAsIs, ask},
      {"Up and Down disarm", checks, R::CheckHistory, {kEnter, kUp, kDown, kEnter}, kAsIs, ask},
      {"k and j disarm", checks, R::CheckHistory, keys({kEnter, "k", "j", kEnter}), kAsIs, ask},
      {"PgUp and PgDn take the question away and disarm", checks, R::CheckHistory,
       {kEnter, kPageUp, kPageDown, kEnter}, kAsIs, ask},
      {"an empty history", kAsIs, R::CheckHistory, {kEnter}, kAsIs,
       info("Check history is already empty")},
      {"Right replaces the question and disarms", checks, R::CheckHistory,
       {kEnter, kRight, kEnter}, kAsIs, ask},
      {"Left too", checks, R::CheckHistory, {kEnter, kLeft, kEnter}, kAsIs, ask},
      {"Space too", checks, R::CheckHistory, keys({kEnter, " ", kEnter}), kAsIs, ask},
      {"PgUp, a change elsewhere and PgDn", checks, R::CheckHistory,
       {kEnter, kPageUp, kRight, kPageDown, kEnter},
       [](Settings& s) { s.life.expectancyYears = 85; }, ask},
      {"the question fits 80 by 11", checks, R::CheckHistory, {kEnter, kEnter}, cleared,
       info("Check history cleared"), Open::Nothing, Rect{0, 0, 80, 11}},
      {"and just fits 50 columns", checks, R::CheckHistory, {kEnter, kEnter}, cleared,
       info("Check history cleared"), Open::Nothing, Rect{0, 0, 50, 7}},
      {"no room for the question: neither asks nor clears", checks, R::CheckHistory,
       {kEnter, kEnter}, kAsIs, std::nullopt, Open::Nothing, Rect{0, 0, 80, 6}},
      {"too narrow for the question", checks, R::CheckHistory, {kEnter, kEnter}, kAsIs,
       std::nullopt, Open::Nothing, Rect{0, 0, 49, 24}},
  });
}

// The screen asks; it never saves or clears by itself.
TEST(SettingsScreenRequests, ChangesAreAskedForAndOnlyValidOnes) {
  // Nobody answers the requests in this test, so live stays the same throughout a sequence and the
  // armed question exists in the screen alone.
  Settings live;
  live.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  Settings without_day = live;
  // Day is the first of the default periods, so erasing the first entry gives what switching Day
  // off must ask for.
  without_day.visible.erase(without_day.visible.begin());
  Settings sunday = live;
  sunday.week.startsOn = WeekStart::Sunday;

  struct Case {
    std::string_view name;
    SettingsRow row;
    std::vector<KeyEvent> keys;
    ScreenRequest last;  // what the last key asks for
  };
  const std::vector<Case> cases{
      {.name = "a step", .row = SettingsRow::Day, .keys = {kRight},
       .last = request::SaveSettings{without_day}},
      {.name = "the check history saved as it is", .row = SettingsRow::CheckHistory,
       .keys = {kLeft}, .last = request::SaveSettings{live}},
      {.name = "a picker's choice", .row = SettingsRow::WeekStartsOn, .keys = {kEnter, kDown, kEnter},
       .last = request::SaveSettings{sunday}},
      {.name = "an invalid text is refused here", .row = SettingsRow::DayStart,
       .keys = keys({kEnter, "9", kEnter}), .last = request::Stay{}},
      {.name = "the first Enter only asks", .row = SettingsRow::CheckHistory, .keys = {kEnter},
       .last = request::Stay{}},
      {.name = "the second clears", .row = SettingsRow::CheckHistory, .keys = {kEnter, kEnter},
       .last = request::ClearCheckHistory{}},
      {.name = "e closes", .row = SettingsRow::Day, .keys = keys({"e"}), .last = request::Close{}},
      {.name = "Esc closes", .row = SettingsRow::Day, .keys = {kEsc}, .last = request::Close{}},
      {.name = "q quits", .row = SettingsRow::Day, .keys = keys({"q"}), .last = request::Quit{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsScreen screen;
    screen.selected = row_index(c.row);
    // Overwritten by each key, so just the last request is compared. The earlier keys build up the
    // state it depends on, such as an open picker or the armed question.
    ScreenRequest request;
    for (const KeyEvent& key : c.keys) {
      // The clearing cases need this before each Enter: the question counts only if it fits the
      // width that drawing has noted.
      draw_frame(screen, live, kFrame);
      request = handle_settings_key(screen, live, key);
    }
    EXPECT_TRUE(request == c.last);
  }
}

// gtest builds a new fixture for each test, so nothing carries over from one test to another.
// Within a test the screen and the settings do carry over from key to key, which is why some tests
// put in a new screen or set the row again.
class SettingsScreenLoop : public ::testing::Test {
 protected:
  LoopStandIn loop;
  SettingsScreen screen;

  ScreenRequest press(const KeyEvent& key, Rect frame = kFrame) {
    return loop.press(screen, key, frame);
  }
  // Moves the selection without key handling: a message, an open picker or editor and the armed
  // state all stay as they are.
  void select(SettingsRow row) { screen.selected = row_index(row); }
};

TEST_F(SettingsScreenLoop, ARefusedSaveShowsTheErrorAndKeepsWhatWasTyped) {
  loop.refusal = kRefused;
  // The attempt with the editor has to be the last one, because the checks after the loop look at
  // the editor it leaves open.
  const std::vector<std::pair<SettingsRow, std::vector<KeyEvent>>> attempts{
      {SettingsRow::Day, {kRight}},
      {SettingsRow::CheckHistory, {kRight}},
      {SettingsRow::Motion, {kEnter, kDown, kEnter}},
      {SettingsRow::DayEnd, keys({kEnter, kBackspace, "1", kEnter})},
  };
  for (const auto& [row, sequence] : attempts) {
    SCOPED_TRACE(row_label(row));
    // A refused choice leaves the picker of Motion open. Without a new screen it would take the
    // keys meant for DayEnd.
    screen = SettingsScreen{};
    select(row);
    for (const KeyEvent& key : sequence) press(key);
    EXPECT_EQ(screen.message, error(kRefused));
    EXPECT_EQ(loop.live, Settings{});
  }
  EXPECT_TRUE(screen.editor);  // stays open with its text for another try
  // The default 23:00 with its last digit retyped. The refusal must not put the stored value back.
  EXPECT_EQ(screen.editor->text, "23:01");
  screen = SettingsScreen{};
  select(SettingsRow::Motion);
  press(kEnter);
  // The highlighted value is the one already set, but choosing it still asks for a save, so the
  // refusal applies and the picker stays open.
  press(kEnter);
  EXPECT_TRUE(screen.picker);
}

TEST_F(SettingsScreenLoop, AFailedClearStaysArmedAndRetries) {
  loop.live.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  select(SettingsRow::CheckHistory);
  press(kEnter);
  // Set after the first Enter, which arms the question without asking the store for anything. The
  // refusal meets the clearing that the second Enter requests.
  loop.refusal = kRefused;
  press(kEnter);
  EXPECT_EQ(screen.message, error(kRefused));
  // Still armed although the line now shows the error and not the question, so a single Enter is
  // enough to try again.
  EXPECT_TRUE(screen.clear_armed);
  EXPECT_EQ(loop.live.awareness.checks.size(), 1u);

  loop.refusal.reset();
  EXPECT_TRUE(press(kEnter) == ScreenRequest(request::ClearCheckHistory{}));
  EXPECT_EQ(screen.message, info("Check history cleared"));
  // Success ends the armed state, so a later Enter starts over.
  EXPECT_FALSE(screen.clear_armed);
  EXPECT_TRUE(loop.live.awareness.checks.empty());
}

TEST_F(SettingsScreenLoop, EveryMoveTakesTheQuestionAwayAndDisarms) {
  loop.live.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  for (const KeyEvent& key : {kHome, kEnd, kPageUp, kPageDown}) {
    // Setting the row does not disarm. If the move of the previous round had left the question
    // armed, the Enter below would clear the history and the assertion after it would stop the
    // test.
    select(SettingsRow::CheckHistory);
    press(kEnter);
    // Ends the test here if the question was not asked, since the checks after the move would then
    // pass without proving anything.
    ASSERT_TRUE(screen.clear_armed);
    press(key);
    EXPECT_FALSE(screen.clear_armed) << describe(key);
    EXPECT_FALSE(screen.message);
  }
  select(SettingsRow::CheckHistory);
  press(kEnter);
  // The last move disarmed the screen, so this Enter asks once more and the check is still there.
  EXPECT_EQ(screen.message, error("Press Enter again to clear all check history"));
  EXPECT_EQ(loop.live.awareness.checks.size(), 1u);
}

TEST_F(SettingsScreenLoop, AQuestionTheFrameNoLongerShowsIsForgotten) {
  loop.live.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  select(SettingsRow::CheckHistory);
  press(kEnter);
  ASSERT_TRUE(screen.clear_armed);
  // Eighty by six has no message line. On the larger frame this Enter would have confirmed the
  // clearing; here it must do nothing except drop the question it can no longer show.
  EXPECT_TRUE(press(kEnter, Rect{0, 0, 80, 6}) == ScreenRequest(request::Stay{}));
  EXPECT_FALSE(screen.clear_armed);
  EXPECT_FALSE(screen.message);
  // Back on the large frame the exchange starts again from the beginning: one Enter asks, the next
  // one clears.
  press(kEnter);
  EXPECT_EQ(screen.message, error("Press Enter again to clear all check history"));
  press(kEnter);
  EXPECT_TRUE(loop.live.awareness.checks.empty());
}

TEST_F(SettingsScreenLoop, RowListMovesClearTheMessage) {
  // Each entry gives the row before, the key and the row after, as indices from 0 to 22. A page is
  // six rows, so 10 goes to 4 or 16, while 3 and 20 stop at the ends. The message goes even if the
  // selection cannot move, as with Up on row 0.
  const std::vector<std::tuple<std::size_t, KeyEvent, std::size_t>> moves{
      {0, kUp, 0},      {0, char_key('k'), 0}, {0, kDown, 1},       {5, char_key('j'), 6},
      {22, kDown, 22},  {10, kHome, 0},        {10, kEnd, 22},      {3, kPageUp, 0},
      {10, kPageUp, 4}, {10, kPageDown, 16},   {20, kPageDown, 22},
  };
  for (const auto& [from, key, to] : moves) {
    SCOPED_TRACE(describe(key) + " from " + std::to_string(from));
    screen.selected = from;
    // Set again in each round because the move before has removed it.
    screen.message = info("Saved");
    EXPECT_TRUE(press(key) == ScreenRequest(request::Stay{}));
    EXPECT_EQ(screen.selected, to);
    EXPECT_FALSE(screen.message);
  }
}

TEST_F(SettingsScreenLoop, OtherKeysDoNothingAndEOrEscCloseAndQQuits) {
  // g has a meaning on Location alone, and j, k, e, q and Space lose theirs when Ctrl or Alt is
  // held. A pasted q or line end is text and not a key press, so a paste cannot quit the screen or
  // switch a row.
  for (const KeyEvent& key :
       {char_key('x'), char_key('g'), char_key('h'), kTab, kDelete, kBackspace, function_key(5),
        paste_event("q"), paste_event("\r"), ctrl('j'), alt('k'), ctrl(' '), alt(' '), ctrl('e'),
        alt('e'), ctrl('q'), alt('q'), char_key('q', {.alt = true, .ctrl = true})}) {
    SCOPED_TRACE(describe(key));
    // Enter and Space switch Quarter off, so a key wrongly taken for one of them would change the
    // live settings, which are compared with the defaults after the loop.
    select(SettingsRow::Quarter);
    screen.message = info("Saved");
    EXPECT_TRUE(press(key) == ScreenRequest(request::Stay{}));
    EXPECT_EQ(screen.selected, row_index(SettingsRow::Quarter));
    EXPECT_EQ(screen.message, info("Saved"));
  }
  EXPECT_EQ(loop.live, Settings{});

  // These are requests, and the screen does not shut itself, so the three keys can be pressed one
  // after another on the same screen.
  EXPECT_TRUE(press(char_key('e')) == ScreenRequest(request::Close{}));
  EXPECT_TRUE(press(kEsc) == ScreenRequest(request::Close{}));
  EXPECT_TRUE(press(char_key('q')) == ScreenRequest(request::Quit{}));
}

TEST_F(SettingsScreenLoop, CurrentLocationIsNotAvailable) {
  select(SettingsRow::Location);
  // Unlike on other rows, g is answered here, with an error message. The request is still Stay and
  // no coordinate is changed.
  EXPECT_TRUE(press(char_key('g')) == ScreenRequest(request::Stay{}));
  EXPECT_EQ(screen.message,
            error("Current location needs a platform location service; enter coordinates here"));
  EXPECT_EQ(loop.live, Settings{});
}

TEST(WallTimeSteps, ReadSignedPartsAndWrap) {
  // Hour and minute are read as signed numbers, and the sum in minutes is brought back into one
  // day: -1:00 is -60, so 1380 or 23:00; 25:00 plus 15 is 1515, less 1440 leaves 75 or 01:15. What
  // follows the first colon is the minute, so 12:30:00 fails there, and 0800 without a colon fails
  // as a whole. An hour may have one sign at most, and 99999999999 is more than a 32-bit integer
  // can hold.
  const std::vector<std::tuple<std::string_view, int, std::string_view>> cases{
      {"00:10", -15, "23:55"}, {"23:50", 15, "00:05"}, {"+7:5", 15, "07:20"},
      {"-1:00", 0, "23:00"},   {"25:00", 15, "01:15"}, {"12:30:00", 15, "Invalid minute"},
      {"0800", 15, "Invalid time"}, {":30", 15, "Invalid hour"}, {"ab:30", 15, "Invalid hour"},
      {"12:", 15, "Invalid minute"}, {"+-1:00", 15, "Invalid hour"},
      {"99999999999:00", 15, "Invalid hour"},
  };
  for (const auto& [text, minutes, expected] : cases) {
    const auto shifted = shifted_wall_time(text, minutes);
    // The third column holds either the shifted time or the error text, so both outcomes are
    // compared in the same way.
    EXPECT_EQ(shifted ? *shifted : shifted.error(), expected) << text;
  }
}

}  // namespace
}  // namespace glimra::tui
