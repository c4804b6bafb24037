/*
 * Holds the quick reader, decode_plain_settings, to the results of decode_settings_in_full. The
 * quick reader may decline a text by returning nothing, but what it takes must match in settings,
 * error message and facts. Since declining always passes that comparison, the tests also check
 * what is taken: files written by encode_settings, a table of small documents, and a minimum
 * number among randomly damaged files.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glimra/settings_file.h"

namespace glimra {
namespace {

constexpr std::string_view kPath = "/home/me/.config/glimra/config.json";

// Puts settings or error and both facts into one text, so that a mismatch prints readably. This is
// the only place where the facts of the two readers get compared.
std::string describe(const DecodedSettingsText& decoded) {
  std::string text = decoded.settings ? encode_settings(*decoded.settings)
                                      : "error: " + decoded.settings.error();
  text += decoded.facts.has_awareness ? " [awareness]" : "";
  text += decoded.facts.has_legacy_content ? " [legacy]" : "";
  return text;
}

// Whatever the quick reader takes comes out exactly as from the full reader.
void expect_same_as_full_reader(const std::string& text) {
  const auto quick = decode_plain_settings(text);
  // Declining is allowed for any text, so this helper alone cannot notice a quick reader that
  // takes too little.
  if (!quick) return;
  const DecodedSettingsText full = decode_settings_in_full(text, kPath);
  EXPECT_EQ(describe(*quick), describe(full)) << text;
  EXPECT_EQ(quick->settings, full.settings) << text;
}

Settings unusual_settings() {
  Settings settings;
  settings.day = {"22:30", "06:15"};
  settings.week.startsOn = WeekStart::Sunday;
  settings.quarter.cycle = QuarterCycle::JapanFiscal;
  settings.solar = {false, -33.8688, 151.2093};
  // February 29 exists in 2000 because the year divides by 400. The country needs escapes for its
  // quotes and its backslash.
  settings.life = {"2000-02-29", "Caf\u00e9 \"Land\"\\", 79.5};
  settings.visible = {Period::Life, Period::Day};
  settings.macOS = {"purple", 3, true, "life"};
  settings.tui = {Theme::TokyoNight, Motion::Off};
  settings.awareness.thresholdMinutes = 480;
  settings.awareness.collapsedSources = {"day", "yat-event:-12"};
  // The remainders mix the optional fields: entry 0 has neither text, 1 has both, 2 only the app
  // name and 3 only the bundle identifier. Steps of 300.125 give the timestamps fractions that a
  // double holds exactly.
  for (int i = 0; i < 500; ++i) {
    settings.awareness.checks.push_back(
        {1.7e9 + 300.125 * i, i % 7 ? "week" : "yat-event:5",
         i % 3 ? std::optional<std::string>("Wez\u00e9Term\t\U0001F600") : std::nullopt,
         i % 2 ? std::optional<std::string>("com.example.app") : std::nullopt});
  }
  return settings;
}

TEST(DecodePlainSettings, TakesTheFilesGlimraWrites) {
  for (const Settings& settings : {Settings{}, unusual_settings()}) {
    const std::string text = encode_settings(settings);
    const auto quick = decode_plain_settings(text);
    // Needed before the comparison below, which would pass without a word if the text were
    // declined. The output is cut to 300 characters because the log makes this file long.
    ASSERT_TRUE(quick) << text.substr(0, 300);
    ASSERT_TRUE(quick->settings) << quick->settings.error();
    EXPECT_EQ(*quick->settings, settings);
    EXPECT_TRUE(quick->facts.has_awareness);
    expect_same_as_full_reader(text);
  }
}

TEST(DecodePlainSettings, LeavesWhatNeedsJudgingToTheFullReader) {
  struct Case {
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {"{}", true},
      {R"( {"tui": {"motion": "off"}, "awareness": {}} )", true},
      {R"({"solar": {"latitude": null, "longitude": null, "enabled": false}})", true},
      {R"({"solar": {"latitude": 1, "longitude": -2}})", true},
      {R"({"awareness": {"checks": [{"source": "day", "timestamp": 1700000000}]}})", true},
      {R"({"awareness": {"checks": [{"source": "day", "timestamp": -1.5e9}]}})", true},
      {R"({"awareness": {"checks": [{"source": "day"}]}})", false},
      {R"({"awareness": {"checks": [{"timestamp": 1, "source": "day", "extra": 1}]}})", false},
      {R"({"macOS": {"precision": 2}})", true},
      {R"({"macOS": {"precision": 2.0}})", false},
      {R"({"macOS": {"precision": -2}})", false},
      {R"({"macOS": {"precision": 256}})", false},
      {R"({"macOS": {"precision": 9}})", true},  // taken, and refused by the rules alike
      {R"({"version": 4294967296})", false},
      {R"({"version": 2})", true},
      {R"({"tui": {"theme": "neon"}})", false},
      {R"({"tui": {"theme": {"gruvbox": null}}})", false},
      {R"({"tui": {"theme": "gruvbox", "theme": "glimra"}})", false},
      {R"({"routine": {}, "awareness": {}})", false},
      {R"({"macOS": {"statusItemSource": "counter:1"}})", false},
      {R"({"awareness": {"collapsedSources": ["week", "counter:1"]}})", false},
      {R"({"life": {"birthDate": "\u0031990-01-01"}})", false},
      {R"({"life": {"birthDate": "1990-01-01", "country": "A\/B\n"}})", true},
      {R"({"visible": ["day", "day"]})", true},
      {R"({"visible": []})", true},
      {R"({"visible": "day"})", false},
      {R"({"day": {"start": 8}})", false},
      {R"({"solar": {"enabled": 1}})", false},
      {R"([])", false},
      {R"({} {})", false},
      {"\xEF\xBB\xBF{}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_plain_settings(c.text).has_value(), c.taken) << c.text;
    expect_same_as_full_reader(c.text);
  }
}

// Small random damage to a real file, thousands of times over.
TEST(DecodePlainSettings, AgreesWithTheFullReaderOnDamagedFiles) {
  Settings settings = unusual_settings();
  // With 500 checks nearly every edit would land in the log; with two, the other settings get
  // their share of the damage.
  settings.awareness.checks.resize(2);
  const std::string original = encode_settings(settings);
  const std::string pieces[] = {"{",  "}", "[", "]", ":", ",", "\"", "0",  "-", ".",
                                "e",  " ", "1", "n", "t", "counter:", "\"x\": 1, ",
                                "null", "\"day\"", "\\u0041"};
  std::mt19937 random(20260215);
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(random() % 2);
    for (int edit = 0; edit < edits; ++edit) {
      // The text cannot become empty, which would make this a division by zero: a round removes at
      // most eight characters from a much longer file.
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        // Both erase and substr stop at the end of the text, so a length reaching past it does no
        // harm.
        case 0: text.erase(at, 1 + random() % 4); break;
        case 1: text.insert(at, pieces[random() % std::size(pieces)]); break;
        default: text.insert(at, text.substr(random() % text.size(), random() % 12)); break;
      }
    }
    if (decode_plain_settings(text)) ++taken;
    expect_same_as_full_reader(text);
    // One damaged text is enough to study; without this a single fault could print thousands of
    // them.
    if (::testing::Test::HasFailure()) break;
  }
  // If the quick reader declined nearly everything, the rounds above would pass without comparing
  // anything.
  EXPECT_GT(taken, 100);
}

}  // namespace
}  // namespace glimra
