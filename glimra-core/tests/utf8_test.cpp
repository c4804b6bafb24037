/*
 * Checks UTF-8 validation, repair, code point counting and trimming, mainly on byte sequences that
 * a careless decoder would accept or split wrongly.
 */
#include "glimra/utf8.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(Utf8, RejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("plain, \u00e9t\u00e9 \u231b \U0001F4C5"));
  // In order: a lone continuation byte, two overlong forms, a surrogate, a value past U+10FFFF, a
  // character cut short, and a byte that UTF-8 never uses.
  for (std::string_view bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                               "\xF4\x90\x80\x80", "\xE2\x8C", "\xFF"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << testing::PrintToString(bad);
  }
}

TEST(Utf8, ReplacesIllFormedSequencesAndKeepsTheRest) {
  struct Case {
    std::string_view text;
    std::string_view valid;
  };
  // A cut-short but well-begun sequence becomes one replacement mark, while bytes that cannot
  // belong together get one each. A new lead byte ends the broken character and is still read as
  // the start of its own.
  const Case cases[] = {
      {.text = "", .valid = ""},
      {.text = "plain ASCII longer than a word", .valid = "plain ASCII longer than a word"},
      {.text = "Standup \xe9t\xe9 caf\xc3\xa9", .valid = "Standup \uFFFDt\uFFFD caf\u00e9"},
      {.text = "\xE0\x80\xAF", .valid = "\uFFFD\uFFFD\uFFFD"},  // overlong: E0 takes A0 to BF
      {.text = "\xF0\x9F\x93", .valid = "\uFFFD"},              // one cut-short character
      {.text = "\xF0\x9F\x93\xF0\x9F\x93\x85", .valid = "\uFFFD\U0001F4C5"},
      {.text = "12345678\xC3", .valid = "12345678\uFFFD"},  // after a whole ASCII word
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
  }
}

TEST(Utf8, CountsCodePoints) {
  EXPECT_EQ(count_code_points(""), 0u);
  EXPECT_EQ(count_code_points("Day"), 3u);
  EXPECT_EQ(count_code_points("\u231b \U0001F4C5"), 3u);
  // An invalid byte counts as one. The literal is split because b would otherwise be read as
  // another hex digit of the escape.
  EXPECT_EQ(count_code_points("a\xFF" "b"), 3u);
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_white_space(" \t day \n"), "day");
  // Only the ends are trimmed, so the space inside stays.
  EXPECT_EQ(trim_unicode_white_space("\u2003\u3000w e\u0085\u2029"), "w e");
  EXPECT_EQ(trim_unicode_white_space("\u200b"), "\u200b");  // zero width space is not White_Space
  EXPECT_EQ(trim_unicode_white_space(" \u00a0 "), "");
}

}  // namespace
}  // namespace glimra
