/*
 * Checks that theme palettes survive the drop from true colour to sixteen colours. Both tests
 * resolve a palette and pass its colours through terminal_color, which picks the output form from
 * the requested depth. One compares roles with each other inside a theme, the other pins exact
 * values for one theme.
 */
#include "tui/theme.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "term/renderer.h"

namespace glimra::tui {
namespace {

std::string describe_terminal(const TerminalColor& color) {
  return fmt::format("kind {} value {}", static_cast<int>(color.kind), color.value);
}

// On a sixteen-colour terminal the roles must still tell filled from empty bar cells, and
// text from its highlights. Monochrome keeps text and highlight both bright white on purpose.
TEST(Theme, RolesStayApartOnSixteenColours) {
  // The themes are listed by hand, so a new one is not covered until it is added here.
  for (const Theme theme : {Theme::Auto, Theme::Color, Theme::Catppuccin, Theme::TokyoNight,
                            Theme::Gruvbox, Theme::Glimra}) {
    const Palette palette = resolve_palette(theme, false);
    const TerminalColor roles[] = {terminal_color(palette.accent, ColorDepth::Ansi16),
                                   terminal_color(palette.highlight, ColorDepth::Ansi16),
                                   terminal_color(palette.text, ColorDepth::Ansi16),
                                   terminal_color(palette.muted, ColorDepth::Ansi16)};
    // Indices follow the array order, 0 accent to 3 muted, which is how to read the numbers in a
    // failure message.
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(roles[i].kind, TerminalColor::Kind::Named) << to_text(theme);
      // Starting at i + 1 compares each pair once, six per theme, and never a role with itself.
      for (std::size_t j = i + 1; j < 4; ++j) {
        EXPECT_NE(roles[i], roles[j]) << to_text(theme) << ": roles " << i << " and " << j
                                      << " are both " << describe_terminal(roles[i]);
      }
    }
  }
}

TEST(Theme, TheChoiceForSixteenColoursLeavesTheRgbValuesAlone) {
  const Palette gruvbox = resolve_palette(Theme::Gruvbox, false);
  EXPECT_EQ(gruvbox.accent.rgb(), (Rgb{0x8E, 0xC0, 0x7C}));
  EXPECT_EQ(terminal_color(gruvbox.accent, ColorDepth::TrueColor),
            (TerminalColor{TerminalColor::Kind::Rgb, 0, Rgb{0x8E, 0xC0, 0x7C}}));
  // The same accent now yields a named colour, with its index in the value field and a default
  // rgb.
  EXPECT_EQ(terminal_color(gruvbox.accent, ColorDepth::Ansi16),
            (TerminalColor{TerminalColor::Kind::Named,
                           static_cast<std::uint8_t>(NamedColor::Green),
                           {}}));
  // Without a choice the nearest colour is taken.
  EXPECT_EQ(terminal_color(Color::rgb(200, 0, 0), ColorDepth::Ansi16),
            (TerminalColor{TerminalColor::Kind::Named, static_cast<std::uint8_t>(NamedColor::Red),
                           {}}));
  EXPECT_EQ(describe(gruvbox.accent), "#8EC07C/green");
}

}  // namespace
}  // namespace glimra::tui
