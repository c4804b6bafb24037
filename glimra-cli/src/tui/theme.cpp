/*
 * Turns the theme setting and the presence of NO_COLOR into one set of four colours. A single
 * switch returns either a palette fixed at compile time or one built in place from RGB values. It
 * keeps no state and reads no environment itself, so equal arguments give equal palettes.
 */
#include "tui/theme.h"

namespace glimra::tui {

Palette resolve_palette(Theme theme, bool no_color_present) {
  // Initialisers go by position: accent, highlight, text, muted. All four share one type, so two
  // swapped values would still compile.
  constexpr Palette kColor{NamedColor::Yellow, NamedColor::BrightYellow, NamedColor::BrightWhite,
                           NamedColor::BrightBlack};
  // Highlight and text are the same bright white here, so those two roles look alike.
  constexpr Palette kMonochrome{Color{}, NamedColor::BrightWhite, NamedColor::BrightWhite,
                                NamedColor::BrightBlack};
  switch (theme) {
    case Theme::Auto:
      // The only case that looks at NO_COLOR: a theme chosen by name, such as Theme::Color, keeps
      // its colours even when it is present.
      return no_color_present ? kMonochrome : kColor;
    case Theme::Color:
      return kColor;
    // Each RGB colour names the colour it takes on sixteen-colour terminals: the hue it stands
    // for, with text in white and muted in dark gray, so the four roles stay apart there.
    case Theme::Catppuccin:
      return {Color::rgb(0x89, 0xB4, 0xFA, NamedColor::BrightBlue),
              Color::rgb(0xF9, 0xE2, 0xAF, NamedColor::BrightYellow),
              Color::rgb(0xCD, 0xD6, 0xF4, NamedColor::White),
              Color::rgb(0x7F, 0x84, 0x9C, NamedColor::BrightBlack)};
    case Theme::TokyoNight:
      return {Color::rgb(0x7D, 0xCF, 0xFF, NamedColor::BrightCyan),
              Color::rgb(0xE0, 0xAF, 0x68, NamedColor::Yellow),
              Color::rgb(0xC0, 0xCA, 0xF5, NamedColor::White),
              Color::rgb(0x73, 0x7C, 0x99, NamedColor::BrightBlack)};
    case Theme::Gruvbox:
      return {Color::rgb(0x8E, 0xC0, 0x7C, NamedColor::Green),
              Color::rgb(0xFA, 0xBD, 0x2F, NamedColor::BrightYellow),
              Color::rgb(0xEB, 0xDB, 0xB2, NamedColor::White),
              Color::rgb(0xA8, 0x99, 0x84, NamedColor::BrightBlack)};
    case Theme::Glimra:
      return {Color::rgb(0xF2, 0xA3, 0x3A, NamedColor::Yellow),
              Color::rgb(0xF7, 0xD4, 0x88, NamedColor::BrightYellow),
              Color::rgb(0xFB, 0xF5, 0xE9, NamedColor::BrightWhite),
              Color::rgb(0x7A, 0x85, 0x80, NamedColor::BrightBlack)};
    case Theme::Monochrome:
      return kMonochrome;
  }
  // Reached only by a value that no case names.
  return kColor;
}

}  // namespace glimra::tui
