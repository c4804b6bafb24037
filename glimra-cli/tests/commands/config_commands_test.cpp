/*
 * Runs setting texts, editor variables and config edits through the config command functions and
 * compares results and error texts exactly, so rewording an error breaks a row here. Two of the
 * three tests stay in memory: apply_setting changes a Settings object, and editor_words reads a
 * map of variables passed as the environment. The third calls config_set on a file in a temporary
 * folder and reads it back through ConfigStore, so it also covers saving and the rules a value
 * must meet.
 */
#include "commands/config_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "glimra/config_store.h"
#include "temp_folder.h"

namespace glimra {
namespace {

// A row that applies needs a predicate, because calling an empty std::function throws. A row that
// must fail leaves holds as {} and is told apart by its message alone.
struct SetCase {
  std::string key;
  std::string value;
  std::function<bool(const Settings&)> holds;  // checked when the value applies
  std::string message;                         // empty: applies
};

TEST(ApplySetting, EveryKeyReadsItsValue) {
  // Spaces are kept or dropped by key: " 7:30 " is stored as typed, while " 52.5 , -13.25 " gives
  // two numbers. Names match by case, so Sunday and Tui.theme are refused. A third part, as in
  // "52.5, 13, 1", is reported as a bad longitude, not as a bad form. Empty text clears
  // life.birthDate but is an error for life.expectancyYears. In "day,,week" the gap counts as an
  // empty name, so that message ends in a space.
  const SetCase cases[] = {
      {"day.start", " 7:30 ", [](const Settings& s) { return s.day.start == " 7:30 "; }, ""},
      {"day.end", "01:00", [](const Settings& s) { return s.day.end == "01:00"; }, ""},
      {"week.startsOn", "sunday",
       [](const Settings& s) { return s.week.startsOn == WeekStart::Sunday; }, ""},
      {"week.startsOn", "Sunday", {}, "week.startsOn must be monday or sunday"},
      {"quarter.cycle", "japanFiscal",
       [](const Settings& s) { return s.quarter.cycle == QuarterCycle::JapanFiscal; }, ""},
      {"quarter.cycle", "fiscal", {}, "quarter.cycle must be calendar or japanFiscal"},
      {"solar.enabled", "off", [](const Settings& s) { return !s.solar.enabled; }, ""},
      {"solar.enabled", "yes", {}, "invalid boolean yes"},
      {"solar.latitude", "52.5", [](const Settings& s) { return s.solar.latitude == 52.5; }, ""},
      {"solar.longitude", "null", [](const Settings& s) { return !s.solar.longitude; }, ""},
      {"solar.longitude", "east", {}, "invalid float literal"},
      {"solar.location", " 52.5 , -13.25 ",
       [](const Settings& s) { return s.solar.latitude == 52.5 && s.solar.longitude == -13.25; },
       ""},
      {"solar.location", "52.5", {}, "Use latitude, longitude"},
      {"solar.location", "north, 13", {}, "Invalid latitude"},
      {"solar.location", "52.5, 13, 1", {}, "Invalid longitude"},
      {"life.birthDate", "", [](const Settings& s) { return !s.life.birthDate; }, ""},
      {"life.birthDate", "1990-02-28",
       [](const Settings& s) { return s.life.birthDate == "1990-02-28"; }, ""},
      {"life.country", "", [](const Settings& s) { return s.life.country.empty(); }, ""},
      {"life.expectancyYears", "81.5",
       [](const Settings& s) { return s.life.expectancyYears == 81.5; }, ""},
      {"life.expectancyYears", "", {}, "cannot parse float from empty string"},
      {"visible", "day, week",
       [](const Settings& s) { return s.visible == std::vector{Period::Day, Period::Week}; }, ""},
      {"visible", "  ", [](const Settings& s) { return s.visible.empty(); }, ""},
      {"visible", "day,,week", {}, "unknown period "},
      {"macOS.accent", "red", [](const Settings& s) { return s.macOS.accent == "red"; }, ""},
      {"macOS.precision", "+3", [](const Settings& s) { return s.macOS.precision == 3; }, ""},
      {"macOS.precision", "300", {}, "number too large to fit in target type"},
      {"macOS.showRemaining", "1", [](const Settings& s) { return s.macOS.showRemaining; }, ""},
      {"macOS.statusItemSource", "week",
       [](const Settings& s) { return s.macOS.statusItemSource == "week"; }, ""},
      {"tui.theme", "tokyoNight", [](const Settings& s) { return s.tui.theme == Theme::TokyoNight; },
       ""},
      {"tui.theme", "Glimra", {},
       "tui.theme must be auto, glimra, color, catppuccin, tokyoNight, gruvbox, or monochrome"},
      {"tui.motion", "none", {}, "tui.motion must be full, reduced, or off"},
      {"awareness.thresholdMinutes", "65535",
       [](const Settings& s) { return s.awareness.thresholdMinutes == 65535; }, ""},
      {"version", "1", {}, "unsupported setting version"},
      {"timeZone", "local", {}, "unsupported setting timeZone"},
      {"awareness.collapsedSources", "day", {}, "unsupported setting awareness.collapsedSources"},
      {"awareness.checks", "", {}, "unsupported setting awareness.checks"},
      {"solar", "52, 13", {}, "unsupported setting solar"},
      {"tui", "x", {}, "unsupported setting tui"},
      {"Tui.theme", "auto", {}, "unsupported setting Tui.theme"},
  };
  for (const auto& c : cases) {
    // New for each row, so that a value set by one row cannot satisfy the check of another row
    // with the same key.
    Settings settings;
    const auto applied = apply_setting(settings, c.key, c.value);
    if (c.message.empty()) {
      // The streamed text is evaluated only when the assertion fails, which is when there is an
      // error to read.
      ASSERT_TRUE(applied) << c.key << " " << c.value << ": " << applied.error();
      EXPECT_TRUE(c.holds(settings)) << c.key << " " << c.value;
    } else {
      // Must stop the test here, since error() may be read only when the result holds no value.
      ASSERT_FALSE(applied) << c.key << " " << c.value;
      EXPECT_EQ(applied.error(), c.message);
    }
  }
}

// A variable that is set but blank still wins and is an error: an empty VISUAL does not fall back
// to vim. One that is not valid UTF-8 is passed over instead, so "\xff" gives way to nano. Words
// are split at Unicode white space, including U+3000 and U+00A0, not just at ASCII blanks.
TEST(EditorWords, VisualThenEditorThenThePlatformDefault) {
  struct Case {
    std::map<std::string, std::string, std::less<>> variables;
    Platform platform;
    // Holds the words or the error text, so a single comparison covers rows of both kinds.
    std::expected<std::vector<std::string>, std::string> words;
  };
  using Words = std::vector<std::string>;
  const Case cases[] = {
      {{{"VISUAL", "code --wait"}, {"EDITOR", "vim"}}, Platform::Linux, Words{"code", "--wait"}},
      {{{"EDITOR", " vim\u3000-n\t"}}, Platform::Linux, Words{"vim", "-n"}},
      {{}, Platform::Linux, Words{"vi"}},
      {{}, Platform::MacOS, Words{"vi"}},
      {{}, Platform::Windows, Words{"notepad"}},
      {{{"VISUAL", "\xff"}, {"EDITOR", "nano"}}, Platform::Linux, Words{"nano"}},
      {{{"VISUAL", ""}, {"EDITOR", "vim"}}, Platform::Linux,
       std::unexpected(std::string{"editor command is empty"})},
      {{{"VISUAL", " \u00a0 "}}, Platform::Linux,
       std::unexpected(std::string{"editor command is empty"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor_words(fixed_environment(c.variables), c.platform), c.words);
  }
}

TEST(ConfigSet, SavesValidValuesAndRefusesBrokenRules) {
  testing::TempFolder folder;
  const auto path = folder / "config.json";
  ASSERT_TRUE(config_set(path, "tui.motion", "off"));
  EXPECT_EQ(ConfigStore::load(path)->tui.motion, Motion::Off);
  // 4 fits the field's type, unlike the 300 in the apply_setting table, so here it is the range
  // rule that refuses it.
  const auto refused = config_set(path, "macOS.precision", "4");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "macOS.precision must be between 0 and 3");
  // The byte 0xFF occurs in no UTF-8 text, and JSON files are UTF-8, so the value has to be
  // refused before it is written.
  const auto not_utf8 = config_set(path, "life.country", "\xff");
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error(), "life.country must be valid UTF-8");
  // Comes after both refusals to show that they left a file that still loads.
  EXPECT_TRUE(ConfigStore::load(path));
}

}  // namespace
}  // namespace glimra
