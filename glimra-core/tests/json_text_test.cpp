/*
 * Checks how numbers, strings and whole documents are written as JSON. The number and string
 * functions are tested alone first, then the compact and pretty layouts that combine such text
 * with keys and nesting. Expected texts are compared in full, and the nlohmann parser serves as a
 * second reader that confirms the output is valid and that numbers come back unchanged.
 */
#include "glimra/json_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace glimra {
namespace {

TEST(FormatJsonNumber, LaysOutShortestDigits) {
  // Plain digits run from 0.00001 up to below 1e16; outside that range the exponent form is used.
  // A plain number without a fraction gets ".0", so it reads back as a float and not as an
  // integer. NaN and the infinities have no JSON form and become null.
  const std::pair<double, std::string_view> cases[] = {
      {84.0, "84.0"},
      {86400.0, "86400.0"},
      {12.34, "12.34"},
      {0.00001, "0.00001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e16, "1e16"},
      {1.234e17, "1.234e17"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},  // keeps the sign, so the text reads back to the same bits
      {1.0, "1.0"},
      {-84.0, "-84.0"},
      {-1.5e-7, "-1.5e-7"},
      {0.1, "0.1"},
      {0.000123, "0.000123"},
      {0.000001, "1e-6"},  // the first power of ten that takes the exponent form
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1.2e16, "1.2e16"},
      {123456789012.5, "123456789012.5"},
      {1700000000.123, "1700000000.123"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(format_json_number(value), text) << "for " << value;
  }
}

TEST(FormatJsonNumber, ReadsBackToTheSameBitsAndIsAJsonFloat) {
  // The fixed seed makes each run check the same values, so a failure can be repeated.
  std::mt19937_64 bits(20240229);
  int checked = 0;
  while (checked < 20000) {
    // Random bits, unlike random numbers from a range, reach all exponents, both signs and the
    // subnormals.
    const double value = std::bit_cast<double>(bits());
    // Skipped before counting, so the 20000 are all finite.
    if (!std::isfinite(value)) continue;
    ++checked;
    const std::string text = format_json_number(value);
    ASSERT_NE(text.find_first_of(".e"), std::string::npos) << text;
    // Exponents are written without a plus: 1e16, not 1e+16.
    ASSERT_EQ(text.find('+'), std::string::npos) << text;

    const auto parsed = nlohmann::json::parse(text);
    ASSERT_TRUE(parsed.is_number_float()) << text;
    // Compared as bits because -0.0 and 0.0 are equal as doubles.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed.get<double>()),
              std::bit_cast<std::uint64_t>(value))
        << text;
  }
}

TEST(AppendJsonString, EscapesOnlyWhatJsonRequires) {
  // The slash, DEL and non-ASCII text stay as they are. The control characters need the explicit
  // length of 4, as a view made from the literal alone would end at its leading NUL.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Users", R"("C:\\Users")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
      {"\x7f / <>", "\"\x7f / <>\""},
      {"東京 – café 🙂", "\"東京 – café 🙂\""},
      {"", R"("")"},
  };
  for (const auto& [text, json] : cases) {
    // Starting with "x" shows that the function adds to the string and does not replace it.
    std::string out = "x";
    append_json_string(out, text);
    EXPECT_EQ(out, "x" + std::string(json));
  }
}

// One U+FFFD for each maximal part of a sequence that could have begun a character; the
// well-formed characters around it, four-byte ones included, stay as they are.
TEST(AppendJsonString, ReplacesEachIllFormedSequenceWithUFFFD) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  // ED cannot be followed by A0, so the surrogate ED A0 80 falls into three parts and gives three
  // marks. E2 8C could still have become a character and gives one. The 9B in the last row is also
  // the final byte of U+231B, but that character is already complete, so it stands alone and gets
  // its own mark.
  const Case cases[] = {
      {.text = "caf\xe9/config.json", .json = "\"caf\uFFFD/config.json\""},
      {.text = "\x80\xBF", .json = "\"\uFFFD\uFFFD\""},                // lone continuations
      {.text = "\xC0\xAF", .json = "\"\uFFFD\uFFFD\""},                // overlong '/'
      {.text = "\xE2\x8C", .json = "\"\uFFFD\""},                      // cut short at the end
      {.text = "\xE2\x8C\"", .json = "\"\uFFFD\\\"\""},               // cut short by a quote
      {.text = "\xED\xA0\x80", .json = "\"\uFFFD\uFFFD\uFFFD\""},       // a surrogate
      {.text = "\xF4\x90\x80\x80", .json = "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},  // above U+10FFFF
      {.text = "\xF0\x9F\x93\n\xF0\x9F\x93\x85", .json = "\"\uFFFD\\n\U0001F4C5\""},
      {.text = "\xFF\xFE", .json = "\"\uFFFD\uFFFD\""},
      {.text = "\u231b\x9b\u231b", .json = "\"\u231b\uFFFD\u231b\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json) << testing::PrintToString(c.text);
    // With exceptions off, a failed parse returns a discarded value. The parser also rejects
    // ill-formed UTF-8, so this covers the encoding as well as the syntax.
    EXPECT_FALSE(nlohmann::json::parse(out, nullptr, /*allow_exceptions=*/false).is_discarded());
  }
}

// Keys as well as values, in both layouts.
TEST(JsonText, DocumentsWithIllFormedTextAreValidJson) {
  nlohmann::ordered_json value;
  // Building the value does not check the bytes; nlohmann's own dump would throw on them by
  // default, whereas these writers replace them.
  value["tooltip\xff"] = "could not read caf\xe9/config.json";
  EXPECT_EQ(to_compact_json_text(value),
            "{\"tooltip\uFFFD\":\"could not read caf\uFFFD/config.json\"}");
  EXPECT_EQ(to_pretty_json_text(value),
            "{\n  \"tooltip\uFFFD\": \"could not read caf\uFFFD/config.json\"\n}");
}

TEST(JsonText, PrettyLayoutIndentsTwoSpacesAndKeepsEmptyContainersInline) {
  // 18446744073709551615 is the largest unsigned 64-bit value and would not survive a detour
  // through a signed integer or a double. The keys are out of alphabetical order to show that an
  // ordered value keeps its own.
  const auto value = nlohmann::ordered_json::parse(
      R"({"b": [1, -2, 18446744073709551615, 2.5, true, null], "a": {}, "c": [],
          "d": {"e": [{"f": "g"}]}})");
  EXPECT_EQ(to_pretty_json_text(value), R"({
  "b": [
    1,
    -2,
    18446744073709551615,
    2.5,
    true,
    null
  ],
  "a": {},
  "c": [],
  "d": {
    "e": [
      {
        "f": "g"
      }
    ]
  }
})");
  EXPECT_EQ(to_compact_json_text(value),
            R"({"b":[1,-2,18446744073709551615,2.5,true,null],)"
            R"("a":{},"c":[],"d":{"e":[{"f":"g"}]}})");
}

TEST(JsonText, UnorderedValuesAreWrittenWithSortedKeys) {
  nlohmann::json value;
  // Inserted first but written last, because nlohmann::json keeps object keys sorted.
  value["zeta"] = 1.0;
  value["alpha"] = "é\n";
  EXPECT_EQ(to_compact_json_text(value), R"({"alpha":"é\n","zeta":1.0})");
  EXPECT_EQ(to_pretty_json_text(value), "{\n  \"alpha\": \"é\\n\",\n  \"zeta\": 1.0\n}");
}

TEST(JsonText, ScalarsAndEmptyContainersStandAlone) {
  EXPECT_EQ(to_pretty_json_text(nlohmann::json(nullptr)), "null");
  EXPECT_EQ(to_pretty_json_text(nlohmann::json::object()), "{}");
  EXPECT_EQ(to_compact_json_text(nlohmann::json::array()), "[]");
  // The value is stored as a float NaN, not as a JSON null, so it is the number writer that
  // produces this text.
  EXPECT_EQ(to_compact_json_text(nlohmann::json(std::nan(""))), "null");
  EXPECT_EQ(to_compact_json_text(nlohmann::json(-5)), "-5");
}

}  // namespace
}  // namespace glimra
