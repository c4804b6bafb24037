#include "commands/one_line_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace glimra {
namespace {

TEST(OneLineText, ControlCharactersAndStrayBytesBecomeOneSpaceEach) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {.text = "\x1b[31mRed\x1b[0m", .line = " [31mRed [0m"},
      {.text = "\x1b]52;c;ZWNobyBoaQ==\x07", .line = " ]52;c;ZWNobyBoaQ== "},
      {.text = "a\r\nb\tc\x7f", .line = "a  b c "},
      {.text = std::string_view("\0z", 2), .line = " z"},
      // C1 controls (U+009B is CSI to a terminal), then the Unicode line and paragraph separators.
      {.text = "\u0080\u009b1m\u009f", .line = "  1m "},
      {.text = "a\u2028b\u2029c", .line = "a b c"},
      // Bytes that are not UTF-8, each on its own: a lone C1 byte, a lead byte without its
      // continuation, a cut three-byte character.
      {.text = "\x9b"
               "1m",
       .line = " 1m"},
      {.text = "\xc2", .line = " "},
      {.text = "x\xe2\x80", .line = "x  "},
      // Everything else stays as it was, byte for byte.
      {.text = "Réunion 📅 \u00a0\u2027\u202a\u00ad ~",
       .line = "Réunion 📅 \u00a0\u2027\u202a\u00ad ~"},
      {.text = "", .line = ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(on_one_line(c.text), c.line) << c.text;
    std::string out = "kept ";
    append_on_one_line(out, c.text);
    EXPECT_EQ(out, "kept " + std::string(c.line));
  }
}

}  // namespace
}  // namespace glimra
