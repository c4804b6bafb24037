/*
 * Pins down the text that encode_settings writes and what decode_settings makes of a text: either
 * settings or one exact error message. The encoding tests compare against two literal files, and
 * the round trips feed encoded text back through the decoder. Most decoding tests are tables of
 * DecodeCase that run_cases works through, building the expected settings as the defaults plus one
 * change. The tables follow the stages of a load: syntax, removal of legacy content, reading with
 * types and keys, and last the rules on the finished settings. The final test covers the two facts
 * learned from the raw text, with and without decoding.
 */
#include "glimra/settings_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

#include "glimra/json_text.h"

namespace glimra {
namespace {

// decode_settings is handed the text itself, so here the path matters only as a part of the
// messages that invalid() builds.
constexpr std::string_view kPath = "/home/me/.config/glimra/config.json";

// Compared byte for byte, so the order of keys, the two-space indent, the line break after the
// last brace and the fraction in 84.0 all count. Unset optional values are written as null rather
// than left out, and an empty array stays on one line while a filled one takes a line per element.
// A new setting or a changed default has to be entered here too.
constexpr std::string_view kDefaultFile = R"({
  "version": 1,
  "timeZone": "local",
  "day": {
    "start": "08:00",
    "end": "23:00"
  },
  "week": {
    "startsOn": "monday"
  },
  "quarter": {
    "cycle": "calendar"
  },
  "solar": {
    "enabled": true,
    "latitude": null,
    "longitude": null
  },
  "life": {
    "birthDate": null,
    "country": "Japan",
    "expectancyYears": 84.0
  },
  "visible": [
    "day",
    "week",
    "month",
    "quarter",
    "year",
    "life"
  ],
  "macOS": {
    "accent": "glimra",
    "precision": 1,
    "showRemaining": false,
    "statusItemSource": "day"
  },
  "tui": {
    "theme": "auto",
    "motion": "full"
  },
  "awareness": {
    "thresholdMinutes": 90,
    "collapsedSources": [],
    "checks": []
  }
}
)";

// Every field away from its default, optional fields set and not, texts that need escapes.
Settings everything_changed() {
  Settings s;
  // The end lies before the start, so the round trip also shows that a day running past midnight
  // is accepted.
  s.day = {"06:30", "01:15"};
  s.week.startsOn = WeekStart::Sunday;
  s.quarter.cycle = QuarterCycle::JapanFiscal;
  s.solar = {false, 35.6762, -139.6503};
  s.life = {"1990-02-28", "日本 \"Nippon\"\t", 81.25};
  // Not in calendar order: the list has to come back in the order given, year before day.
  s.visible = {Period::Year, Period::Day};
  s.macOS = {"purple", 3, true, "life"};
  s.tui = {Theme::TokyoNight, Motion::Reduced};
  s.awareness.thresholdMinutes = 480;
  s.awareness.collapsedSources = {"yat-event:abc/1", "week"};
  // The three checks tell an unset text from an empty one: std::nullopt is written as null, "" as
  // "". The timestamp 0.0 is accepted, while the table of unknown keys and missing fields shows -1
  // being refused.
  s.awareness.checks = {
      {1700000000.123, "day", "WezTerm", std::nullopt},
      {0.0, "yat-event:é", std::nullopt, "com.example.Glimra"},
      {1700000100.5, "week", "", ""},
  };
  return s;
}

constexpr std::string_view kEverythingChangedFile = R"({
  "version": 1,
  "timeZone": "local",
  "day": {
    "start": "06:30",
    "end": "01:15"
  },
  "week": {
    "startsOn": "sunday"
  },
  "quarter": {
    "cycle": "japanFiscal"
  },
  "solar": {
    "enabled": false,
    "latitude": 35.6762,
    "longitude": -139.6503
  },
  "life": {
    "birthDate": "1990-02-28",
    "country": "日本 \"Nippon\"\t",
    "expectancyYears": 81.25
  },
  "visible": [
    "year",
    "day"
  ],
  "macOS": {
    "accent": "purple",
    "precision": 3,
    "showRemaining": true,
    "statusItemSource": "life"
  },
  "tui": {
    "theme": "tokyoNight",
    "motion": "reduced"
  },
  "awareness": {
    "thresholdMinutes": 480,
    "collapsedSources": [
      "yat-event:abc/1",
      "week"
    ],
    "checks": [
      {
        "timestamp": 1700000000.123,
        "source": "day",
        "appName": "WezTerm",
        "bundleIdentifier": null
      },
      {
        "timestamp": 0.0,
        "source": "yat-event:é",
        "appName": null,
        "bundleIdentifier": "com.example.Glimra"
      },
      {
        "timestamp": 1700000100.5,
        "source": "week",
        "appName": "",
        "bundleIdentifier": ""
      }
    ]
  }
}
)";

TEST(EncodeSettings, DefaultFileByteForByte) {
  // Compares text and not decoded values, because the decoder accepts other layouts and would hide
  // a change in spacing or key order.
  EXPECT_EQ(encode_settings(Settings{}), kDefaultFile);
}

TEST(EncodeSettings, ChangedValuesChecksAndEscapes) {
  EXPECT_EQ(encode_settings(everything_changed()), kEverythingChangedFile);
}

// Checks three things: the text decodes, the result equals the original, and encoding that result
// gives the same text again. The last step catches what == cannot see, such as 0.0 against -0.0,
// which compare equal as doubles.
void expect_round_trip(const Settings& value) {
  const std::string text = encode_settings(value);
  const auto decoded = decode_settings(text, kPath);
  // ASSERT leaves this helper at once on failure, so the lines below never dereference a result
  // without a value. The calling test still goes on to its next value.
  ASSERT_TRUE(decoded.has_value()) << decoded.error() << "\n" << text;
  EXPECT_EQ(*decoded, value) << text;
  EXPECT_EQ(encode_settings(*decoded), text);
}

TEST(SettingsFile, RoundTripsValidValues) {
  expect_round_trip(Settings{});
  expect_round_trip(everything_changed());

  Settings edges;
  // An empty list is valid and must stay empty; only a missing key brings the default periods
  // back.
  edges.visible.clear();
  edges.solar.latitude = -90.0;
  // Equal to 0.0 under ==, so a lost sign would show only in the comparison of texts.
  edges.solar.longitude = -0.0;
  edges.life.expectancyYears = 150.0;
  // The NUL is built on its own because a C string literal would end at it. JSON demands escapes
  // for the two control characters and the backslash, while 0x7f, the slash and U+2028 may stand
  // as they are; whichever form is written, the same bytes must come back.
  edges.life.country = std::string(1, '\0') + "\x01\x7f\\/\u2028";
  edges.macOS.precision = 0;
  // The lowest value the rules accept; everything_changed() uses the highest, 480.
  edges.awareness.thresholdMinutes = 5;
  expect_round_trip(edges);

  for (Theme theme : all_values<Theme>()) {
    for (Motion motion : all_values<Motion>()) {
      Settings s;
      s.tui = {theme, motion};
      expect_round_trip(s);
    }
  }

  // A full log with timestamps of every magnitude, down to the smallest subnormal.
  Settings full_log;
  // A fixed seed, so a failure comes back with the same timestamps on the next run.
  std::mt19937_64 bits(7);
  while (full_log.awareness.checks.size() < kMaxChecks) {
    // Random bits taken as a double spread evenly over the exponents, which a uniform range of
    // numbers would not do. The sign is dropped because negative timestamps are refused.
    const double timestamp = std::abs(std::bit_cast<double>(bits()));
    // An exponent of all ones means infinity or NaN, which JSON cannot express. Such a draw is
    // skipped, and the loop counts stored checks rather than draws, so the log still fills up to
    // kMaxChecks.
    if (!std::isfinite(timestamp)) continue;
    full_log.awareness.checks.push_back({timestamp, "month", "Terminal", std::nullopt});
  }
  // Replaces the first entry instead of adding one, which would take the log past kMaxChecks.
  full_log.awareness.checks.front().timestamp = 5e-324;
  expect_round_trip(full_log);
}

TEST(SettingsFile, KeyOrderAndSpacingDoNotMatter) {
  const Settings value = everything_changed();
  const std::string pretty = encode_settings(value);
  const auto sorted = nlohmann::json::parse(pretty);
  const std::string compact_sorted = sorted.dump();  // keys sorted by bytes, no white space
  const std::string wide_sorted = sorted.dump(4);
  std::string crlf_tabs;
  for (char c : wide_sorted) {
    // Turns each line feed into CR, LF and a tab. Line breaks within texts are escaped in JSON, so
    // this touches only the layout. The view of c is used up before the loop moves on to the next
    // character.
    crlf_tabs += c == '\n' ? std::string_view("\r\n\t") : std::string_view(&c, 1);
  }
  // Guards the test itself: if sorting the keys changed nothing, the loop below would prove
  // nothing about key order.
  ASSERT_NE(compact_sorted, pretty);
  for (const std::string& text : {compact_sorted, crlf_tabs}) {
    const auto decoded = decode_settings(text, kPath);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, value);
    // The order of the input is not remembered; encoding goes back to the file's own order and
    // spacing.
    EXPECT_EQ(encode_settings(*decoded), pretty);
  }
}

// A document, and either the change it makes to the defaults or the message it fails with.
struct DecodeCase {
  std::string text;
  // Applied to default settings to get the expected result. A nullptr means the text decodes to
  // the plain defaults, or that a message is expected instead.
  std::function<void(Settings&)> change;
  std::string message;  // empty: decodes
};

// Builds the message for a text that cannot be parsed or read. Messages from the rules that run
// afterwards, such as "macOS.precision must be between 0 and 3", carry no path, so the tables give
// those without this helper.
std::string invalid(std::string_view detail) {
  return "invalid configuration in " + std::string(kPath) + ": " + std::string(detail);
}

// Runs each case against fresh defaults, so the changes of one case cannot leak into the next.
// Messages are compared whole, which makes their wording part of what these tests fix. A failed
// ASSERT ends the rest of the table.
void run_cases(std::span<const DecodeCase> cases) {
  for (const auto& c : cases) {
    const auto decoded = decode_settings(c.text, kPath);
    if (c.message.empty()) {
      ASSERT_TRUE(decoded.has_value()) << c.text << "\n" << decoded.error();
      Settings expected;
      // Calling an empty std::function throws, so cases without a change skip it.
      if (c.change) c.change(expected);
      EXPECT_EQ(*decoded, expected) << c.text;
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.text;
      EXPECT_EQ(decoded.error(), c.message) << c.text;
    }
  }
}

TEST(DecodeSettings, MissingKeysTakeDefaultsAtEveryLevel) {
  const DecodeCase cases[] = {
      {"{}", nullptr, ""},
      {R"({"tui": {"theme": "gruvbox"}})", [](Settings& s) { s.tui.theme = Theme::Gruvbox; }, ""},
      {R"({"solar": {"latitude": 1.5, "longitude": 2}, "tui": {}})",
       [](Settings& s) { s.solar.latitude = 1.5, s.solar.longitude = 2.0; }, ""},
      {R"({"solar": {"latitude": null, "longitude": null}})", nullptr, ""},
      {R"({"life": {"expectancyYears": 80}})", [](Settings& s) { s.life.expectancyYears = 80.0; },
       ""},
      {R"({"life": {"expectancyYears": 8e1, "birthDate": null}})",
       [](Settings& s) { s.life.expectancyYears = 80.0; }, ""},
      {R"({"awareness": {"checks": [{"timestamp": 1e3, "source": "day"}]}})",
       [](Settings& s) { s.awareness.checks = {{1000.0, "day", std::nullopt, std::nullopt}}; },
       ""},
      {R"({"life": {"country": "\u00e9\ud83d\ude42"}})",
       [](Settings& s) { s.life.country = "é🙂"; }, ""},
  };
  run_cases(cases);
}

// Legacy content is dropped before the strict reader sees it, otherwise "routine" and "counters"
// would fail as unknown keys. They are dropped only at the top level; under "tui" the same name is
// refused. A status item source starting with "counter:" falls back to the default, and such
// entries vanish from collapsedSources while their neighbours stay.
TEST(DecodeSettings, CleansUpLegacyContent) {
  const DecodeCase cases[] = {
      {R"({"routine": {"steps": [1, 2]}, "version": 1, "counters": [{"id": "x"}]})", nullptr, ""},
      {R"({"macOS": {"statusItemSource": "counter:abc"}})", nullptr, ""},
      {R"({"awareness": {"collapsedSources": ["counter:1", "week", "counter:2"]}})",
       [](Settings& s) { s.awareness.collapsedSources = {"week"}; }, ""},
      // Only texts with the colon are legacy; this one is left to validation.
      {R"({"macOS": {"statusItemSource": "counter"}})", nullptr,
       "macOS.statusItemSource is not a known progress source"},
      // Containers of the wrong kind are left for the reader to refuse.
      {R"({"macOS": "counter:x"})", nullptr,
       invalid(R"(macOS: expected an object, got "counter:x")")},
      {R"({"awareness": {"collapsedSources": [1, "counter:x"]}})", nullptr,
       invalid("awareness.collapsedSources[0]: expected a string, got 1")},
      {R"({"tui": {"routine": 1}})", nullptr,
       invalid("tui.routine: unknown key; expected one of theme, motion")},
  };
  run_cases(cases);
}

// A value may be its text or an object with that text as its only key and null as its value, so
// {"gruvbox": null} reads like "gruvbox". Case matters in both forms. An unknown name is quoted in
// the message, whereas a wrong shape, such as two members or a value other than null, is reported
// by its kind.
TEST(DecodeSettings, EnumerationsTakeExactTextsOrTheSingleMemberObject) {
  const std::string themes = "expected one of auto, color, catppuccin, tokyoNight, gruvbox, "
                             "glimra, monochrome";
  const DecodeCase cases[] = {
      {R"({"tui": {"theme": {"gruvbox": null}, "motion": {"off": null}}})",
       [](Settings& s) { s.tui = {Theme::Gruvbox, Motion::Off}; }, ""},
      {R"({"visible": [{"week": null}, "day"], "quarter": {"cycle": "japanFiscal"}})",
       [](Settings& s) {
         s.visible = {Period::Week, Period::Day};
         s.quarter.cycle = QuarterCycle::JapanFiscal;
       },
       ""},
      {R"({"tui": {"theme": "Gruvbox"}})", nullptr,
       invalid(R"(tui.theme: unknown value "Gruvbox"; )" + themes)},
      {R"({"tui": {"theme": {"Gruvbox": null}}})", nullptr,
       invalid(R"(tui.theme: unknown value "Gruvbox"; )" + themes)},
      {R"({"tui": {"theme": {"gruvbox": 1}}})", nullptr,
       invalid("tui.theme: " + themes + ", got an object")},
      {R"({"tui": {"theme": {"gruvbox": null, "auto": null}}})", nullptr,
       invalid("tui.theme: " + themes + ", got an object")},
      {R"({"tui": {"theme": null}})", nullptr, invalid("tui.theme: " + themes + ", got null")},
      {R"({"visible": ["day", "weeks"]})", nullptr,
       invalid(R"(visible[1]: unknown value "weeks"; expected one of day, week, month, quarter, )"
               "year, life")},
      {R"({"week": {"startsOn": 1}})", nullptr,
       invalid("week.startsOn: expected one of monday, sunday, got 1")},
  };
  run_cases(cases);
}

// Two limits apply in turn. The reader checks the range of the field's type, so 256 fails for
// precision with the path in the message; the rules then check the meaning, so 255 is read and
// refused as not between 0 and 3. Even -0 and 1.0 are refused, although they equal valid integers.
TEST(DecodeSettings, IntegersAreStrict) {
  // Shared start of the messages. The cases 1.0 and 1e0 add a hint about fractions and exponents,
  // and both are shown as 1.0 because the parsed number is printed, not the text from the file.
  const std::string precision = "macOS.precision: expected an integer from 0 to 255";
  const DecodeCase cases[] = {
      {R"({"macOS": {"precision": 0}})", [](Settings& s) { s.macOS.precision = 0; }, ""},
      {R"({"macOS": {"precision": 1.0}})", nullptr,
       invalid(precision + " without fraction or exponent, got 1.0")},
      {R"({"macOS": {"precision": 1e0}})", nullptr,
       invalid(precision + " without fraction or exponent, got 1.0")},
      {R"({"macOS": {"precision": -1}})", nullptr, invalid(precision + ", got -1")},
      {R"({"macOS": {"precision": -0}})", nullptr, invalid(precision + ", got -0")},
      {R"({"macOS": {"precision": 256}})", nullptr, invalid(precision + ", got 256")},
      {R"({"macOS": {"precision": "1"}})", nullptr, invalid(precision + R"(, got "1")")},
      {R"({"macOS": {"precision": null}})", nullptr, invalid(precision + ", got null")},
      // In range for the field, then refused by the rules.
      {R"({"macOS": {"precision": 255}})", nullptr, "macOS.precision must be between 0 and 3"},
      {R"({"awareness": {"thresholdMinutes": 65535}})", nullptr,
       "awareness.thresholdMinutes must be between 5 and 480"},
      {R"({"awareness": {"thresholdMinutes": 65536}})", nullptr,
       invalid("awareness.thresholdMinutes: expected an integer from 0 to 65535, got 65536")},
      {R"({"version": 4294967295})", nullptr,
       "unsupported configuration version 4294967295; expected 1"},
      {R"({"version": 4294967296})", nullptr,
       invalid("version: expected an integer from 0 to 4294967295, got 4294967296")},
      {R"({"version": 18446744073709551616})", nullptr,
       invalid("version: expected an integer from 0 to 4294967295, got 1.8446744073709552e19")},
      {R"({"version": 2})", nullptr, "unsupported configuration version 2; expected 1"},
  };
  run_cases(cases);
}

// Null is accepted only where a field is optional, and the message says which: "a string or null"
// for birthDate, "a string" for country. Wrong scalars are quoted in the message, while arrays and
// objects are only named. Elements of an array appear by index counted from 0, as in
// awareness.checks[0].appName.
TEST(DecodeSettings, RefusesWrongTypesAndNullsWithTheDottedKey) {
  const DecodeCase cases[] = {
      {"[]", nullptr, invalid("top level: expected an object, got an array")},
      {"null", nullptr, invalid("top level: expected an object, got null")},
      {R"({"tui": ["gruvbox", "full"]})", nullptr,
       invalid("tui: expected an object, got an array")},
      {R"({"tui": null})", nullptr, invalid("tui: expected an object, got null")},
      {R"({"timeZone": null})", nullptr, invalid("timeZone: expected a string, got null")},
      {R"({"day": {"start": 800}})", nullptr, invalid("day.start: expected a string, got 800")},
      {R"({"life": {"country": null}})", nullptr,
       invalid("life.country: expected a string, got null")},
      {R"({"life": {"birthDate": 19900101}})", nullptr,
       invalid("life.birthDate: expected a string or null, got 19900101")},
      {R"({"life": {"expectancyYears": null}})", nullptr,
       invalid("life.expectancyYears: expected a number, got null")},
      {R"({"solar": {"latitude": "35"}})", nullptr,
       invalid(R"(solar.latitude: expected a number or null, got "35")")},
      {R"({"solar": {"enabled": "yes"}})", nullptr,
       invalid(R"(solar.enabled: expected true or false, got "yes")")},
      {R"({"solar": {"enabled": 1}})", nullptr,
       invalid("solar.enabled: expected true or false, got 1")},
      {R"({"visible": "day"})", nullptr, invalid(R"(visible: expected an array, got "day")")},
      {R"({"awareness": {"collapsedSources": null}})", nullptr,
       invalid("awareness.collapsedSources: expected an array, got null")},
      {R"({"awareness": {"checks": {}}})", nullptr,
       invalid("awareness.checks: expected an array, got an object")},
      {R"({"awareness": {"checks": [[1, "day"]]}})", nullptr,
       invalid("awareness.checks[0]: expected an object, got an array")},
      {R"({"awareness": {"checks": [{"timestamp": 1, "source": "day", "appName": 7}]}})", nullptr,
       invalid("awareness.checks[0].appName: expected a string or null, got 7")},
  };
  run_cases(cases);
}

TEST(DecodeSettings, UnknownKeysAndMissingCheckFieldsFail) {
  // A valid entry to put in front of a faulty one: three copies push the bad entry to checks[3],
  // which shows that the index in the message is counted and not fixed.
  const std::string check = R"({"timestamp": 1, "source": "day"})";
  // Unlike settings, a check has no defaults for its timestamp and source, so leaving one out is
  // an error; the two optional texts may be missing or null. The last case reads without trouble
  // and is refused by the rules, hence its message without a path.
  const DecodeCase cases[] = {
      {R"({"theme": "gruvbox"})", nullptr,
       invalid("theme: unknown key; expected one of version, timeZone, day, week, quarter, "
               "solar, life, visible, macOS, tui, awareness")},
      {R"({"tui": {"": null}})", nullptr,
       invalid(R"(tui."": unknown key; expected one of theme, motion)")},
      {R"({"awareness": {"checks": [)" + check + "," + check + "," + check +
           R"(, {"timestamp": 2, "source": "day", "extra": true}]}})",
       nullptr,
       invalid("awareness.checks[3].extra: unknown key; expected one of timestamp, source, "
               "appName, bundleIdentifier")},
      {R"({"awareness": {"checks": [)" + check + R"(, {"timestamp": 2}]}})", nullptr,
       invalid("awareness.checks[1].source: missing; this key is required")},
      {R"({"awareness": {"checks": [{"source": "day"}]}})", nullptr,
       invalid("awareness.checks[0].timestamp: missing; this key is required")},
      {R"({"awareness": {"checks": [{"timestamp": 1, "source": "day"}]}})",
       [](Settings& s) { s.awareness.checks = {{1.0, "day", std::nullopt, std::nullopt}}; }, ""},
      {R"({"awareness": {"checks": [{"timestamp": 1, "source": "day", "appName": null,
                                     "bundleIdentifier": "com.example"}]}})",
       [](Settings& s) { s.awareness.checks = {{1.0, "day", std::nullopt, "com.example"}}; }, ""},
      {R"({"awareness": {"checks": [{"timestamp": -1, "source": "day"}]}})", nullptr,
       "awareness checks must have a valid timestamp and source"},
  };
  run_cases(cases);
}

// A repeated object replaces the earlier one and is not merged with it: in the last case the theme
// from the first "tui" is lost and returns to its default.
TEST(DecodeSettings, LastOccurrenceOfAKeyWins) {
  const DecodeCase cases[] = {
      {R"({"tui": {"theme": "glimra", "theme": "gruvbox"}})",
       [](Settings& s) { s.tui.theme = Theme::Gruvbox; }, ""},
      // The earlier value is never read, so it cannot fail the load.
      {R"({"tui": {"theme": "Bad", "theme": "gruvbox"}})",
       [](Settings& s) { s.tui.theme = Theme::Gruvbox; }, ""},
      {R"({"tui": {"theme": "gruvbox"}, "tui": {"motion": "off"}})",
       [](Settings& s) { s.tui.motion = Motion::Off; }, ""},
  };
  run_cases(cases);
}

// Every value here has the right type. What fails is a rule that needs the whole document or a
// list of permitted values, so these messages name no path.
TEST(DecodeSettings, ValidatesAfterReading) {
  const DecodeCase cases[] = {
      {R"({"solar": {"latitude": 35.0, "longitude": null}})", nullptr,
       "solar.latitude and solar.longitude must both be set or both be null"},
      {R"({"macOS": {"accent": "red"}})", nullptr, "macOS.accent is not supported"},
      {R"({"visible": ["week", "week"]})", nullptr, "visible must not contain duplicate periods"},
  };
  run_cases(cases);
}

TEST(DecodeSettings, SyntaxErrorsGiveTheReadersPosition) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{\n  \"version\": 1,\n}", "parse error at line 3, column 1: syntax error"},
      {"{} x", "parse error at line 1, column 4: syntax error"},
      {"", "parse error at line 1, column 1: syntax error"},
      {"{\"version\": 1 // note\n}", "parse error at line 1, column 15: syntax error"},
  };
  for (const auto& [text, start] : cases) {
    const auto decoded = decode_settings(text, kPath);
    ASSERT_FALSE(decoded.has_value()) << text;
    // Only the start is compared, as further detail may follow it.
    EXPECT_TRUE(decoded.error().starts_with(invalid(start))) << decoded.error();
    // The JSON library opens its own messages with a tag holding this name, which must not reach
    // the user.
    EXPECT_EQ(decoded.error().find("json.exception"), std::string::npos) << decoded.error();
  }
  // 1e400 is well-formed JSON but larger than any double, so it fails with a message of its own
  // that has no position.
  const auto overflow = decode_settings(R"({"life": {"expectancyYears": 1e400}})", kPath);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error(), invalid("number overflow parsing '1e400'"));
}

TEST(DecodeSettings, DeepNestingIsReadWithoutRecursion) {
  // A reader that called itself for each of the 100000 levels would risk running out of stack. The
  // three uses below take it through a dropped key, a refused key and the inspection.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(decode_settings(R"({"routine": )" + deep + "}", kPath).has_value());
  EXPECT_EQ(decode_settings(R"({"tui": )" + deep + "}", kPath).error(),
            invalid("tui: expected an object, got an array"));
  EXPECT_TRUE(inspect_settings_text(R"({"counters": )" + deep + "}").has_legacy_content);
}

TEST(InspectSettingsText, FindsLegacyContentAndTheAwarenessKey) {
  struct Case {
    std::string_view text;
    bool legacy;
    bool awareness;
  };
  // A text that does not parse as a whole yields neither fact, even if the keys stand before the
  // error. For awareness the presence of the top-level key is enough, whatever its value, so null
  // and 5 count. Legacy texts count only where the cleanup would remove them: a collapsedSources
  // that is a string and not an array does not.
  const Case cases[] = {
      {"not json", false, false},
      {R"({"routine": 1, "awareness": {}} trailing)", false, false},
      {"{}", false, false},
      {R"({"awareness": {}})", false, true},
      {R"({"awareness": null})", false, true},
      {R"({"routine": 1})", true, false},
      {R"({"counters": [], "awareness": 5})", true, true},
      {R"({"macOS": {"statusItemSource": "counter:x"}})", true, false},
      {R"({"macOS": {"statusItemSource": "counter"}})", false, false},
      {R"({"awareness": {"collapsedSources": ["week", "counter:2"]}})", true, true},
      {R"({"awareness": {"collapsedSources": "counter:2"}})", false, true},
      {R"({"tui": {"routine": 1}})", false, false},
      {R"([{"routine": 1}])", false, false},
  };
  for (const auto& c : cases) {
    const SettingsTextFacts facts = inspect_settings_text(c.text);
    EXPECT_EQ(facts.has_legacy_content, c.legacy) << c.text;
    EXPECT_EQ(facts.has_awareness, c.awareness) << c.text;
    // The store learns both from one parse; the facts hold even when the reader refuses the
    // document, and the settings are decode_settings' own.
    const DecodedSettingsText decoded = decode_settings_and_facts(c.text, kPath);
    EXPECT_EQ(decoded.facts.has_legacy_content, c.legacy) << c.text;
    EXPECT_EQ(decoded.facts.has_awareness, c.awareness) << c.text;
    // Compares whole results, so a text that fails has to fail with the same message both ways.
    EXPECT_EQ(decoded.settings, decode_settings(c.text, kPath)) << c.text;
  }
}

}  // namespace
}  // namespace glimra
