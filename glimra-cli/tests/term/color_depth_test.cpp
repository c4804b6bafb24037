/*
 * Pins how a colour depth is chosen from three environment values, and how a 24-bit colour is then
 * brought down to a smaller palette. The depth tests pass the values directly and through a lookup
 * by name, which must agree. The palette tests rebuild xterm's fixed colours and check the fast
 * conversion against an exhaustive search. The last tests fix single conversions, equality between
 * kinds of colour, and the foreground codes.
 */
#include "term/color_depth.h"

#include <gtest/gtest.h>

#include <array>

namespace glimra::term {
namespace {

using Env = std::optional<std::string_view>;

TEST(ColorDepth, FromEnvironment) {
  struct Case {
    Env no_color, colorterm, term;
    ColorDepth depth;
  };
  // NO_COLOR is judged first, then an exact COLORTERM, then TERM; with none of them telling, the
  // result is Ansi16. In the "yes" row COLORTERM is not a known value, so the 256color ending of
  // TERM decides.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, ColorDepth::Ansi16},
      {"1", "truecolor", "xterm-256color", ColorDepth::None},
      {"", "truecolor", "xterm-256color", ColorDepth::TrueColor},  // empty NO_COLOR: colours
      {std::nullopt, "24bit", "xterm", ColorDepth::TrueColor},
      {std::nullopt, "TrueColor", "xterm", ColorDepth::Ansi16},  // the value is exact
      {std::nullopt, "yes", "screen-256color", ColorDepth::Xterm256},
      {std::nullopt, std::nullopt, "tmux-256color", ColorDepth::Xterm256},
      {std::nullopt, std::nullopt, "xterm-color", ColorDepth::Ansi16},
      {std::nullopt, "", "", ColorDepth::Ansi16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(color_depth_from_environment(c.no_color, c.colorterm, c.term), c.depth)
        << c.no_color.value_or("(unset)") << " / " << c.colorterm.value_or("(unset)") << " / "
        << c.term.value_or("(unset)");
    // The same three, asked of a lookup by their names.
    const VariableLookup lookup = [&c](std::string_view name) -> std::optional<std::string> {
      const Env value = name == "NO_COLOR"    ? c.no_color
                        : name == "COLORTERM" ? c.colorterm
                        : name == "TERM"      ? c.term
                                              : std::nullopt;
      // Unset must stay distinct from empty: an empty NO_COLOR reaches the code under test as a
      // string of length 0, not as nullopt.
      if (!value) return std::nullopt;
      return std::string{*value};
    };
    EXPECT_EQ(color_depth_from_environment(lookup), c.depth);
  }
}

// A Windows console takes 24-bit colour and says so in no variable: the variables may only add
// to what the terminal is known to take, and NO_COLOR still takes every colour away.
TEST(ColorDepth, TheVariablesAddToWhatTheTerminalIsKnownToTake) {
  EXPECT_EQ(color_depth_from_environment(std::nullopt, std::nullopt, std::nullopt,
                                         ColorDepth::TrueColor),
            ColorDepth::TrueColor);
  EXPECT_EQ(color_depth_from_environment(std::nullopt, std::nullopt, "xterm-256color",
                                         ColorDepth::TrueColor),
            ColorDepth::TrueColor);
  EXPECT_EQ(color_depth_from_environment("1", std::nullopt, std::nullopt, ColorDepth::TrueColor),
            ColorDepth::None);
  EXPECT_EQ(color_depth_from_environment(std::nullopt, std::nullopt, "xterm-256color",
                                         ColorDepth::Ansi16),
            ColorDepth::Xterm256);
}

// The xterm palette from 16 on, as xterm defines it.
Rgb palette_entry(int index) {
  // Entries 232 to 255 are a gray ramp from 8 to 238 in steps of 10; 244 gives 8 + 10 * 12 = 128.
  if (index >= 232) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  // The 6x6x6 cube holds red in the 36s, green in the 6s and blue in the units. Index 215 gives
  // 199, so steps 5, 3 and 1, which are the levels 255, 175 and 95.
  const int cube = index - 16;
  const auto level = [](int step) {
    return static_cast<std::uint8_t>(step == 0 ? 0 : 55 + 40 * step);
  };
  return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// Squared distance keeps the order of true distances without a root, and its greatest value, 3 *
// 255 * 255 = 195075, fits an int.
int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

TEST(ColorDepth, Nearest256MatchesASearchOfThePalette) {
  // Entries 0 to 15 stay zero and are not searched, since terminals let users change those
  // colours.
  std::array<Rgb, 256> palette{};
  for (int i = 16; i < 256; ++i) palette[i] = palette_entry(i);
  // Steps that are prime to the cube's spacing reach every kind of tie and threshold.
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 7) {
      for (int b = 0; b < 256; b += 3) {
        const Rgb rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                      static_cast<std::uint8_t>(b)};
        int best = 16;
        for (int i = 17; i < 256; ++i) {
          // The strict comparison keeps the lowest index on a tie, and nearest_xterm256 must do
          // the same. For (4,4,4), entries 16 and 232 are both 48 away, and 16 wins.
          if (distance(rgb, palette[i]) < distance(rgb, palette[best])) best = i;
        }
        ASSERT_EQ(nearest_xterm256(rgb), best) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(ColorDepth, NearestOfTheTheme) {
  EXPECT_EQ(nearest_xterm256({0xF2, 0xA3, 0x3A}), 215);  // glimra accent
  EXPECT_EQ(nearest_xterm256({0x7A, 0x85, 0x80}), 244);  // glimra muted: a gray
  EXPECT_EQ(nearest_xterm256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_xterm256({255, 255, 255}), 231);
  EXPECT_EQ(nearest_named({0xF2, 0xA3, 0x3A}), NamedColor::Yellow);
  EXPECT_EQ(nearest_named({0x7A, 0x85, 0x80}), NamedColor::BrightBlack);
  EXPECT_EQ(nearest_named({0xFB, 0xF5, 0xE9}), NamedColor::BrightWhite);
  EXPECT_EQ(nearest_named({0x89, 0xB4, 0xFA}), NamedColor::BrightBlue);
  EXPECT_EQ(nearest_named({200, 0, 0}), NamedColor::Red);
}

TEST(Color, EqualityIsExact) {
  EXPECT_EQ(Color(), Color());
  EXPECT_NE(Color(), Color(NamedColor::Black));
  // A named colour differs from an RGB one even where both may look white, because the terminal's
  // theme decides what the name shows.
  EXPECT_NE(Color(NamedColor::BrightWhite), Color::rgb(255, 255, 255));
  EXPECT_EQ(Color::rgb(1, 2, 3), Color(Rgb{1, 2, 3}));
  EXPECT_EQ(Color(NamedColor::Yellow).named(), NamedColor::Yellow);
  EXPECT_EQ(sgr_foreground_code(NamedColor::Yellow), 33);
  EXPECT_EQ(sgr_foreground_code(NamedColor::BrightBlack), 90);
  EXPECT_EQ(sgr_foreground_code(NamedColor::BrightWhite), 97);
  EXPECT_EQ(sgr_foreground_code(NamedColor::Red), 31);
}

}  // namespace
}  // namespace glimra::term
