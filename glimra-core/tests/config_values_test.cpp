/*
 * Runs tables of text through the parsers for booleans, period lists, unsigned integers and
 * floats. A result is either a value or an error message, and comparing the whole result checks
 * both at once, so the exact wording of the messages is part of what is kept. Rows cluster where
 * the answer changes, such as 255 and 256 for eight bits.
 */
#include "glimra/config_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace glimra {
namespace {

// The unexpected string compares with, and converts to, an expected of any value type, so one
// helper serves all the tables.
const auto bad = [](std::string message) { return std::unexpected(std::move(message)); };

TEST(ParseBoolean, AcceptsOnlyTheSixWords) {
  // A result that holds an error equals neither true nor false, so a failed parse cannot pass as
  // "off".
  for (std::string_view yes : {"true", "1", "on"}) EXPECT_EQ(parse_boolean(yes), true) << yes;
  for (std::string_view no : {"false", "0", "off"}) EXPECT_EQ(parse_boolean(no), false) << no;
  // Neither case nor surrounding space is forgiven, and the message repeats the text as it came.
  for (std::string_view text : {"True", "yes", "", " on", "ON", "01"}) {
    EXPECT_EQ(parse_boolean(text), bad("invalid boolean " + std::string(text))) << text;
  }
}

TEST(ParsePeriodList, SplitsAtEveryCommaAndTrims) {
  using enum Period;
  struct Case {
    std::string_view text;
    std::expected<std::vector<Period>, std::string> result;
  };
  // Trimming covers Unicode spaces such as U+3000 and U+00A0. Text that is blank as a whole gives
  // an empty list, but a blank part beside a comma is an unknown period with nothing to name. The
  // first unknown part is the one reported, already trimmed: "weak", not "fortnight".
  const Case cases[] = {
      {"", std::vector<Period>{}},
      {" \t ", std::vector<Period>{}},
      {"\u3000", std::vector<Period>{}},
      {"day, week", std::vector{Day, Week}},
      {"life,year,quarter,month,week,day", std::vector{Life, Year, Quarter, Month, Week, Day}},
      {"\u00a0month\u2003", std::vector{Month}},
      {"day,day", std::vector{Day, Day}},  // duplicates are the validation's to refuse
      {"day,,week", bad("unknown period ")},
      {",day", bad("unknown period ")},
      {"day,", bad("unknown period ")},
      {"day, , week", bad("unknown period ")},
      {",", bad("unknown period ")},
      {"Day", bad("unknown period Day")},
      {"day, weak , fortnight", bad("unknown period weak")},
      {"day;week", bad("unknown period day;week")},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_period_list(c.text), c.result) << c.text;
}

TEST(ParseUnsigned, ReadsDigitsWithOptionalPlus) {
  struct Case {
    std::string_view text;
    std::expected<std::uint8_t, std::string> u8;
    std::expected<std::uint16_t, std::string> u16;
  };
  const std::string empty = "cannot parse integer from empty string";
  const std::string digit = "invalid digit found in string";
  const std::string large = "number too large to fit in target type";
  // One leading plus is accepted but a minus never is, not even in "-0". For "300x" the eight-bit
  // parser overflows at 300 before it reaches the x, while the sixteen-bit one still holds 300 and
  // fails on the x. In "3x00" both stop at the x with only 3 read.
  const Case cases[] = {
      {"0", 0, 0},
      {"+4", 4, 4},
      {"007", 7, 7},
      {"255", 255, 255},
      {"256", bad(large), 256},
      {"300", bad(large), 300},
      {"65535", bad(large), 65535},
      {"65536", bad(large), bad(large)},
      {"99999999999999999999999", bad(large), bad(large)},
      {"", bad(empty), bad(empty)},
      {"+", bad(digit), bad(digit)},
      {"-", bad(digit), bad(digit)},
      {"-1", bad(digit), bad(digit)},
      {"-0", bad(digit), bad(digit)},
      {"++1", bad(digit), bad(digit)},
      {" 1", bad(digit), bad(digit)},
      {"1 ", bad(digit), bad(digit)},
      {"1.0", bad(digit), bad(digit)},
      {"0x10", bad(digit), bad(digit)},
      {"\u0661", bad(digit), bad(digit)},  // an Arabic-Indic digit
      // The first fault from the left decides.
      {"300x", bad(large), bad(digit)},
      {"3x00", bad(digit), bad(digit)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_u8(c.text), c.u8) << c.text;
    EXPECT_EQ(parse_u16(c.text), c.u16) << c.text;
  }
}

TEST(ParseFloat, ReadsTheDecimalForms) {
  struct Case {
    std::string_view text;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Magnitudes out of range are not errors: too large becomes infinity, too small becomes zero.
  // "0.000001e-320" is 1e-326, below half of the smallest double, so it gives 0. A zero stays zero
  // whatever its exponent.
  const Case cases[] = {
      {"52.5", 52.5},
      {"-13.25", -13.25},
      {"+84", 84.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1e3", 1000.0},
      {"1E+3", 1000.0},
      {"2.5e-1", 0.25},
      {"0.1", 0.1},
      {"007.50", 7.5},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999999", inf},
      {"0.000001e-320", 0.0},
      {"1e-400", 0.0},
      {"4.9e-324", 4.9e-324},
      {"0e99999", 0.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"iNfInItY", inf},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_float(c.text), c.value) << c.text;
  // -0.0 == 0.0 holds, so the table could not notice a lost sign.
  EXPECT_TRUE(std::signbit(*parse_float("-0")));
  EXPECT_TRUE(std::signbit(*parse_float("-1e-400")));
  // NaN is not equal to itself and needs isnan instead of a table row.
  for (std::string_view text : {"nan", "NaN", "-nan", "+NAN"}) {
    const auto value = parse_float(text);
    ASSERT_TRUE(value) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

TEST(ParseFloat, RefusesEverythingElse) {
  EXPECT_EQ(parse_float(""), bad("cannot parse float from empty string"));
  // Includes forms that strtod would take, in full or up to the first odd character: a leading
  // space, hexadecimal, "nan(1)", "1f".
  for (std::string_view text :
       {"+", "-", ".", "+.", "e5", ".e5", "1e", "1e+", "1e-", "1.2.3", "--1", "+-1", " 1", "1 ",
        "1,5", "0x1p3", "1_000", "infinit", "infinityy", "nan(1)", "nana", "in", "1f", "1d",
        "\u0661", "null"}) {
    EXPECT_EQ(parse_float(text), bad("invalid float literal")) << text;
  }
}

TEST(ParseOptionalFloat, TakesEmptyAndNullAsNoValue) {
  using Result = std::expected<std::optional<double>, std::string>;
  // Result(std::nullopt) is a success without a value, which is different from an error.
  EXPECT_EQ(parse_optional_float(""), Result(std::nullopt));
  EXPECT_EQ(parse_optional_float("null"), Result(std::nullopt));
  EXPECT_EQ(parse_optional_float("-33.9"), Result(-33.9));
  // Only the exact lower-case word counts as no value; other text is read as a float and fails
  // with that parser's message.
  EXPECT_EQ(parse_optional_float("Null"), bad("invalid float literal"));
  EXPECT_EQ(parse_optional_float(" "), bad("invalid float literal"));
}

}  // namespace
}  // namespace glimra
