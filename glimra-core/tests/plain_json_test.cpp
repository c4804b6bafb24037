/*
 * Holds the quick JSON reader against nlohmann's parser, which serves as the reference. The
 * agreement is one-sided: the quick reader may give up on any text, but a value it does return
 * must be identical to nlohmann's. Three sources of text go through that check: settings files as
 * glimra writes them, a table of edge cases, and thousands of randomly damaged files. As giving up
 * passes the check silently, each test also asserts or counts what was taken.
 */
#include "glimra/plain_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "glimra/settings_file.h"

namespace glimra {
namespace {

using Json = nlohmann::json;

// Equal kinds and equal values all the way down: nlohmann's own == takes 1 and 1.0, or an
// unsigned 0 and a signed 0, for equal, and the settings reader does not.
bool identical(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // nlohmann keeps object keys sorted, so walking both in step pairs equal keys whatever their
      // order in the text. The size check above keeps j from running past the end.
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i.key() != j.key() || !identical(i.value(), j.value())) return false;
      }
      return true;
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!identical(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      // == takes 0.0 and -0.0 for equal; the sign bit tells them apart.
      return x == y && std::signbit(x) == std::signbit(y);
    }
    default: return a == b;
  }
}

// Whatever the quick reader takes, nlohmann takes too, to the very same value.
void expect_same_as_nlohmann(const std::string& text) {
  const auto quick = parse_plain_json(text);
  if (!quick) return;
  // Without exceptions a syntax error comes back as a discarded value, which the next line turns
  // into a failure. That assertion leaves only this helper, not the test that called it.
  const Json reference = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(reference.is_discarded()) << "taken but not valid: " << text;
  EXPECT_TRUE(identical(*quick, reference))
      << text << "\nquick:     " << quick->dump() << "\nreference: " << reference.dump();
}

Settings full_settings() {
  Settings settings;
  settings.solar.latitude = 52.52;
  settings.solar.longitude = -13.405;
  settings.life.birthDate = "1990-05-17";
  for (int i = 0; i < 500; ++i) {
    // The remainders mix present and absent texts: entry 0 has neither, 1 has both, 2 only the
    // first and 3 only the second.
    settings.awareness.checks.push_back(
        {1.7e9 + 300.125 * i, "day", i % 3 ? std::optional<std::string>("Wez\u00e9Term \U0001F600")
                                           : std::nullopt,
         i % 2 ? std::optional<std::string>("com.example.\"quoted\"\\path") : std::nullopt});
  }
  return settings;
}

TEST(PlainJson, TakesTheFilesGlimraWrites) {
  for (const Settings& settings : {Settings{}, full_settings()}) {
    const std::string text = encode_settings(settings);
    ASSERT_TRUE(parse_plain_json(text)) << text.substr(0, 200);
    expect_same_as_nlohmann(text);
  }
}

TEST(PlainJson, ReadsLikeNlohmannOrGivesUp) {
  struct Case {
    std::string text;
    // False means only that the quick reader gives up, not that the text is invalid.
    // 18446744073709551616 is valid JSON, but one more than an unsigned 64-bit integer holds;
    // nlohmann turns it into a double.
    bool taken;
  };
  // Nesting is taken up to 64 levels, and the 65th makes the reader give up.
  const std::string deep_64 = std::string(64, '[') + std::string(64, ']');
  const std::string deep_65 = std::string(65, '[') + std::string(65, ']');
  const Case cases[] = {
      {"{}", true},
      {" [ ] ", true},
      {"\t\r\n{\"a\" : [1, -1, 0, -0, 1.5, -0.0, 2e3, 2E-3, 1e+2]}\n", true},
      {R"({"a": 1, "a": {"b": 2}, "c": [true, false, null], "a": "last"})", true},
      {R"(["\" \\ \/ \b \f \n \r \t", "\u00e9"])", false},
      {"\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \x7F\"", true},
      {"18446744073709551615", true},
      {"18446744073709551616", false},
      {"-9223372036854775808", true},
      {"-9223372036854775809", false},
      {"1e400", false},
      {"1e-400", false},
      {"0e-400", true},
      {"4.9e-324", true},
      {"0.1", true},
      {deep_64, true},
      {deep_65, false},
      {"\xEF\xBB\xBF{}", false},
      {"", false},
      {"   ", false},
      {"{} x", false},
      {"[1,]", false},
      {R"({"a": 1,})", false},
      {R"({"a" 1})", false},
      {R"({a: 1})", false},
      {"tru", false},
      {"nul", false},
      {"01", false},
      {"1.", false},
      {".5", false},
      {"+1", false},
      {"-", false},
      {"1e", false},
      {"\"a\x01\"", false},
      {"\"\xC3\"", false},
      {"\"\xC0\xAF\"", false},
      {"\"\xED\xA0\x80\"", false},
      {"\"\xF4\x90\x80\x80\"", false},
      {"\"unterminated", false},
      {"[1 2]", false},
      {"// comment\n{}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_plain_json(c.text).has_value(), c.taken) << c.text;
    expect_same_as_nlohmann(c.text);
  }
}

// Small random damage to a real file, thousands of times over: the quick reader must either
// give up or agree with nlohmann.
TEST(PlainJson, AgreesWithNlohmannOnDamagedFiles) {
  Settings settings = full_settings();
  // Three entries still cover present and absent texts, and in a short file more of the edits hit
  // the structure.
  settings.awareness.checks.resize(3);
  const std::string original = encode_settings(settings);
  const std::string pieces[] = {"{", "}", "[", "]", ":", ",", "\"", "\\", "0", "-", ".", "e",
                                "E", "+", " ", "\n", "\xC3", "\xA9", "t", "n", "1", "\\u"};
  std::mt19937 random(20260214);
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int edit = 0; edit < edits; ++edit) {
      // The text cannot run empty here, as three edits remove at most nine bytes. The position
      // counts bytes, so an edit may split a UTF-8 character.
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text.erase(at, 1 + random() % 3); break;
        case 1: text.insert(at, pieces[random() % std::size(pieces)]); break;
        default: text.insert(at, text.substr(random() % text.size(), random() % 8)); break;
      }
    }
    if (parse_plain_json(text)) ++taken;
    expect_same_as_nlohmann(text);
    // Stops at the first disagreement, so that one bad text is not buried under thousands of
    // others.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(taken, 100);  // the damage is not always fatal, so agreement was really tested
}

}  // namespace
}  // namespace glimra
