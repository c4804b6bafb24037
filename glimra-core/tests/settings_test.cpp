/*
 * Checks the settings code from single texts up to a whole Settings value: wall times and birth
 * dates first, then validate_settings, then equality and the tables that tie enum values to texts.
 * A wall time or a Settings that is refused yields a message, and that message is compared in
 * full, so a changed wording in the library fails here. Cases sit in tables and run in a loop that
 * prints the input or the case's name on failure. No test leaves state behind for another.
 */
#include "glimra/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace glimra {
namespace {

struct WallTimeCase {
  std::string_view text;
  // Holds the whole outcome, a value or a message, so one comparison in the loop checks both which
  // of the two came back and what it contains.
  std::expected<int, std::string> result;
};

TEST(ParseWallTime, ReadsMinutesOrNamesTheFault) {
  const auto bad = [](std::string message) { return std::unexpected(std::move(message)); };
  // Minutes count from midnight, so 08:30 is 8 * 60 + 30 = 510 and 23:59 is the largest result,
  // 1439. The message depends on what fails: a part that is not a plain number names the hour or
  // the minute, while readable numbers of the wrong width or range get the HH:MM message. So
  // "012:05" is a format fault, but " 8:30" is an hour fault because of the space. An hour too
  // large for an int is also an invalid hour and must not wrap. In "12:30:00" the hour is fine and
  // "30:00" is the bad minute.
  const WallTimeCase cases[] = {
      {"00:00", 0},
      {"23:59", 1439},
      {"08:30", 510},
      {"7:30", bad("invalid time 7:30; expected HH:MM")},
      {"24:00", bad("invalid time 24:00; expected HH:MM")},
      {"12:60", bad("invalid time 12:60; expected HH:MM")},
      {"0800", bad("invalid time 0800; expected HH:MM")},
      {"12:5", bad("invalid time 12:5; expected HH:MM")},
      {"012:05", bad("invalid time 012:05; expected HH:MM")},
      {"ab:30", bad("invalid hour in ab:30")},
      {":30", bad("invalid hour in :30")},
      {"99999999999:30", bad("invalid hour in 99999999999:30")},
      {" 8:30", bad("invalid hour in  8:30")},
      {"12:", bad("invalid minute in 12:")},
      {"12:30:00", bad("invalid minute in 12:30:00")},
      {"12:3x", bad("invalid minute in 12:3x")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_wall_time(c.text), c.result) << c.text;
  }
}

TEST(ParseBirthDate, AcceptsOnlyDaysThatExist) {
  EXPECT_EQ(parse_birth_date("1990-02-28"),
            date::year_month_day(date::year{1990}, date::February, date::day{28}));
  // Month and day may have a single digit here, unlike the hour of a wall time, where "7:30" is
  // refused.
  EXPECT_EQ(parse_birth_date("2000-2-9"),
            date::year_month_day(date::year{2000}, date::February, date::day{9}));
  // These fail either on the calendar (February 30, month 13, day 0) or on the form: a two-digit
  // year, other separators, a three-digit day, a missing part, or anything before or after the
  // date. "+990-01-01" has four characters where the year belongs, but a sign is not a digit.
  for (std::string_view text : {"1990-02-30", "1990-13-01", "1990-00-10", "1990-01-00", "90-01-01",
                                "1990/01/01", "1990-01-01x", "1990-01-001", " 1990-01-01", "",
                                "1990-01", "+990-01-01"}) {
    EXPECT_FALSE(parse_birth_date(text)) << text;
  }
}

// Each case breaks the default settings in one way and names the message it must give.
struct RuleCase {
  const char* name;
  // A std::function rather than a function pointer, because the NaN cases capture a local
  // variable.
  std::function<void(Settings&)> change;
  std::string message;  // empty: still valid
};

// Builds a check that is valid by default, so a case spoils only the argument it passes. The last
// two fields stay absent.
InteractionCheck check_at(double timestamp, std::string source = "day") {
  return {timestamp, std::move(source), std::nullopt, std::nullopt};
}

TEST(ValidateSettings, EachRuleHasItsMessage) {
  // Every ordered comparison with NaN is false, so a rule written as "below the minimum or above
  // the maximum" would let it pass. The NaN cases hold the validator to refusing it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Limits are tested on both sides where it matters: 150 years pass and 150.5 fail, 500 checks
  // pass and 501 fail. Day bounds may be equal or reversed, since a waking day can run past
  // midnight. The order of the rules is fixed too: latitude 35 alone gets the message about
  // setting both coordinates, but latitude 95 alone gets the range message, so the range is
  // checked first. The out-of-range cases therefore set the other coordinate as well, to leave one
  // broken rule.
  const RuleCase cases[] = {
      {"defaults", [](Settings&) {}, ""},
      {"version 2", [](Settings& s) { s.version = 2; },
       "unsupported configuration version 2; expected 1"},
      {"time zone", [](Settings& s) { s.timeZone = "UTC"; }, R"(timeZone currently must be "local")"},
      {"day start", [](Settings& s) { s.day.start = "7:30"; }, "invalid time 7:30; expected HH:MM"},
      {"day end", [](Settings& s) { s.day.end = "ab:00"; }, "invalid hour in ab:00"},
      {"equal day bounds", [](Settings& s) { s.day.end = s.day.start; }, ""},
      {"end before start", [](Settings& s) { s.day = {"07:00", "01:00"}; }, ""},
      {"precision 3", [](Settings& s) { s.macOS.precision = 3; }, ""},
      {"precision 4", [](Settings& s) { s.macOS.precision = 4; },
       "macOS.precision must be between 0 and 3"},
      {"expectancy 150", [](Settings& s) { s.life.expectancyYears = 150; }, ""},
      {"expectancy 0", [](Settings& s) { s.life.expectancyYears = 0; },
       "life.expectancyYears must be greater than 0 and at most 150"},
      {"expectancy 150.5", [](Settings& s) { s.life.expectancyYears = 150.5; },
       "life.expectancyYears must be greater than 0 and at most 150"},
      {"expectancy nan", [nan](Settings& s) { s.life.expectancyYears = nan; },
       "life.expectancyYears must be greater than 0 and at most 150"},
      {"poles and date line", [](Settings& s) { s.solar.latitude = -90, s.solar.longitude = 180; },
       ""},
      {"latitude 90.5", [](Settings& s) { s.solar.latitude = 90.5, s.solar.longitude = 0; },
       "solar.latitude must be between -90 and 90"},
      {"latitude nan", [nan](Settings& s) { s.solar.latitude = nan, s.solar.longitude = 0; },
       "solar.latitude must be between -90 and 90"},
      {"longitude -180.1", [](Settings& s) { s.solar.latitude = 0, s.solar.longitude = -180.1; },
       "solar.longitude must be between -180 and 180"},
      {"latitude alone", [](Settings& s) { s.solar.latitude = 35; },
       "solar.latitude and solar.longitude must both be set or both be null"},
      {"latitude 95 alone", [](Settings& s) { s.solar.latitude = 95; },
       "solar.latitude must be between -90 and 90"},
      {"birth date", [](Settings& s) { s.life.birthDate = "1990-02-30"; },
       "life.birthDate must use YYYY-MM-DD"},
      {"good birth date", [](Settings& s) { s.life.birthDate = "1990-02-28"; }, ""},
      {"week twice", [](Settings& s) { s.visible = {Period::Week, Period::Day, Period::Week}; },
       "visible must not contain duplicate periods"},
      {"nothing visible", [](Settings& s) { s.visible.clear(); }, ""},
      {"accent red", [](Settings& s) { s.macOS.accent = "red"; }, "macOS.accent is not supported"},
      {"source Day", [](Settings& s) { s.macOS.statusItemSource = "Day"; },
       "macOS.statusItemSource is not a known progress source"},
      {"threshold 5", [](Settings& s) { s.awareness.thresholdMinutes = 5; }, ""},
      {"threshold 480", [](Settings& s) { s.awareness.thresholdMinutes = 480; }, ""},
      {"threshold 4", [](Settings& s) { s.awareness.thresholdMinutes = 4; },
       "awareness.thresholdMinutes must be between 5 and 480"},
      {"threshold 481", [](Settings& s) { s.awareness.thresholdMinutes = 481; },
       "awareness.thresholdMinutes must be between 5 and 480"},
      {"500 checks", [](Settings& s) { s.awareness.checks.assign(500, check_at(1)); }, ""},
      {"501 checks", [](Settings& s) { s.awareness.checks.assign(501, check_at(1)); },
       "awareness.checks must contain at most 500 items"},
      {"collapsed twice", [](Settings& s) { s.awareness.collapsedSources = {"day", "x", "day"}; },
       "awareness.collapsedSources must not contain duplicates"},
      {"timestamp 0", [](Settings& s) { s.awareness.checks = {check_at(0)}; }, ""},
      {"timestamp -1", [](Settings& s) { s.awareness.checks = {check_at(-1)}; },
       "awareness checks must have a valid timestamp and source"},
      {"timestamp nan", [nan](Settings& s) { s.awareness.checks = {check_at(nan)}; },
       "awareness checks must have a valid timestamp and source"},
      {"blank source", [](Settings& s) { s.awareness.checks = {check_at(1, "  ")}; },
       "awareness checks must have a valid timestamp and source"},
      {"ideographic space source",
       [](Settings& s) { s.awareness.checks = {check_at(1, "\u3000\u00a0\t")}; },
       "awareness checks must have a valid timestamp and source"},
      {"any text source", [](Settings& s) { s.awareness.checks = {check_at(1, " counter:x ")}; },
       ""},
      {"first broken rule wins",
       [](Settings& s) { s.version = 2, s.timeZone = "UTC", s.macOS.accent = "red"; },
       "unsupported configuration version 2; expected 1"},
  };
  for (const auto& c : cases) {
    // Fresh defaults for each case, so that one case's change cannot reach the next.
    Settings settings;
    c.change(settings);
    const auto result = validate_settings(settings);
    if (c.message.empty()) {
      // The streamed part is evaluated only when the expectation fails, so error() is not read
      // from a result that holds a value.
      EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
    } else {
      // Must be an ASSERT: the next line reads error(), which may not be done on a result that
      // holds a value.
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), c.message) << c.name;
    }
  }
}

TEST(SettingsEquality, ComparesEveryFieldAndAbsentOnlyEqualsAbsent) {
  Settings a;
  Settings b;
  EXPECT_EQ(a, b);
  // The two lists are filled by separate calls, so the equality further down can only come from
  // comparing contents.
  b.awareness.checks.push_back(check_at(1));
  EXPECT_NE(a, b);
  a.awareness.checks.push_back(check_at(1));
  EXPECT_EQ(a, b);
  // An empty name is still a name: it must differ from the absent one in a, otherwise "unknown"
  // and "empty" would merge.
  b.awareness.checks[0].appName = "";
  EXPECT_NE(a, b);
}

TEST(EnumTexts, RoundTripAndMatchExactly) {
  // Going to text and back must return the same theme, which also fails if two themes share a
  // text.
  for (Theme theme : all_values<Theme>()) {
    EXPECT_EQ(enum_from_text<Theme>(to_text(theme)), theme);
  }
  EXPECT_EQ(to_text(Theme::TokyoNight), "tokyoNight");
  EXPECT_EQ(to_text(QuarterCycle::JapanFiscal), "japanFiscal");
  // Matching is case-sensitive: "gruvbox" is the stored text, and the capitalised form is not
  // accepted as a variant.
  EXPECT_FALSE(enum_from_text<Theme>("Gruvbox"));
  EXPECT_FALSE(enum_from_text<Period>("Day"));
}

// The tables list the values in the order glimra offers them, which for the themes is not the
// declaration order; texts and names still belong to their value.
TEST(EnumTables, OfferedOrderAndNames) {
  std::vector<std::string_view> themes;
  // Collected in table order and compared as a list, so moving, adding or removing a theme fails
  // here even if every text is still right.
  for (const auto& entry : enum_entries<Theme>()) themes.push_back(entry.text);
  EXPECT_EQ(themes, (std::vector<std::string_view>{"auto", "glimra", "color", "catppuccin",
                                                   "tokyoNight", "gruvbox", "monochrome"}));
  // A lookup that used the enum value as an index into the reordered table could return a
  // neighbour's text; these two lines would show it.
  EXPECT_EQ(to_text(Theme::Color), "color");
  EXPECT_EQ(to_text(Theme::Glimra), "glimra");
  EXPECT_EQ(display_name(Theme::TokyoNight), "Tokyo Night");
  EXPECT_EQ(display_name(QuarterCycle::JapanFiscal), "Japan fiscal");
  // The display name is separate from the row title, which the snapshot tests expect to be "Day".
  EXPECT_EQ(display_name(Period::Day), "Waking day");
  EXPECT_EQ(display_name(Motion::Reduced), "Reduced");
  EXPECT_EQ(enum_from_text<Theme>("glimra"), Theme::Glimra);
}

}  // namespace
}  // namespace glimra
