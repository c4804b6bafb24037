/*
 * Checks the reader that decodes one UTF-8 code point at a byte offset and tells how many bytes it
 * took. Malformed input and an offset at the end both give an empty result.
 */
#include "term/code_point.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace glimra::term {
namespace {

struct Case {
  std::string_view bytes;
  std::optional<char32_t> value = std::nullopt;  // nothing: not well-formed
  std::size_t length = 0;
};

TEST(CodePoint, ReadsWellFormedUtf8AndRefusesTheRest) {
  // The length covers the one character read, not the text: the dash takes 3 bytes and the x
  // behind it is left for the next call. F4 8F BF BF is the last valid code point, and the next
  // sequence up, F4 90 80 80, is refused.
  const Case cases[] = {
      {.bytes = "a", .value = U'a', .length = 1},
      {.bytes = "\xC3\xA9", .value = U'\u00E9', .length = 2},
      {.bytes = "\xE2\x80\x93x", .value = U'\u2013', .length = 3},
      {.bytes = "\xF0\x9F\x98\x80", .value = U'\U0001F600', .length = 4},
      {.bytes = "\xF4\x8F\xBF\xBF", .value = U'\U0010FFFF', .length = 4},
      {.bytes = "\xC0\x80"},          // overlong NUL
      {.bytes = "\xE0\x80\xAF"},      // overlong '/'
      {.bytes = "\xED\xA0\x80"},      // surrogate
      {.bytes = "\xF4\x90\x80\x80"},  // above U+10FFFF
      {.bytes = "\xF0\x9F\x98"},      // cut short
      {.bytes = "\x80"},              // lone continuation byte
      {.bytes = "\xFF"},
  };
  for (const Case& c : cases) {
    const auto read = code_point_at(c.bytes, 0);
    // Stops the test on a mismatch, so past the check below both optionals hold a value.
    ASSERT_EQ(read.has_value(), c.value.has_value()) << testing::PrintToString(c.bytes);
    if (!read) continue;
    EXPECT_EQ(read->value, *c.value);
    EXPECT_EQ(read->length, c.length);
  }
  // One past the last byte is a permitted offset, so a loop can run until nothing comes back.
  EXPECT_FALSE(code_point_at("a", 1));
}

}  // namespace
}  // namespace glimra::term
