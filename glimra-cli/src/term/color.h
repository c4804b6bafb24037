#pragma once

// Foreground colours and the style of a cell. A colour is the terminal's own default, one of
// the sixteen standard terminal colours, or a 24-bit RGB value. Effects pick cells by exact
// colour, so equality is exact: a named colour never equals an RGB value, whatever it looks like.
// An RGB colour may carry the named colour it is shown with on a sixteen-colour terminal, chosen
// by hand: the nearest one by distance makes different colours of a theme look alike there.

#include <cstdint>
#include <optional>
#include <string>

namespace glimra::term {

// In SGR order: 30 to 37, then the bright ones 90 to 97.
enum class NamedColor : std::uint8_t {
  Black,
  Red,
  Green,
  Yellow,
  Blue,
  Magenta,
  Cyan,
  White,
  BrightBlack,  // usually shown as dark gray
  BrightRed,
  BrightGreen,
  BrightYellow,
  BrightBlue,
  BrightMagenta,
  BrightCyan,
  BrightWhite,
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class ColorKind : std::uint8_t { Default, Named, Rgb };

class Color {
 public:
  constexpr Color() = default;  // the terminal's default colour
  constexpr Color(NamedColor named)
      : kind_(ColorKind::Named), value_{static_cast<std::uint8_t>(named), 0, 0} {}
  constexpr Color(Rgb rgb) : kind_(ColorKind::Rgb), value_{rgb} {}
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color(Rgb{r, g, b});
  }
  // An RGB colour shown as `on_16_colours` where only the sixteen are to be had.
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             NamedColor on_16_colours) {
    Color color(Rgb{r, g, b});
    color.on_16_colours_ = static_cast<std::uint8_t>(on_16_colours);
    return color;
  }

  constexpr ColorKind kind() const { return kind_; }
  constexpr bool is_default() const { return kind_ == ColorKind::Default; }
  constexpr std::optional<NamedColor> named() const {
    if (kind_ != ColorKind::Named) return std::nullopt;
    return static_cast<NamedColor>(value_.r);
  }
  constexpr std::optional<Rgb> rgb() const {
    if (kind_ != ColorKind::Rgb) return std::nullopt;
    return value_;
  }
  // The named colour chosen for sixteen-colour terminals; absent for RGB colours left to the
  // nearest one, and for the other kinds.
  constexpr std::optional<NamedColor> on_16_colours() const {
    if (on_16_colours_ == kNone) return std::nullopt;
    return static_cast<NamedColor>(on_16_colours_);
  }
  // Another RGB value with the same sixteen-colour choice: an effect changes how a colour looks,
  // not which colour it is.
  constexpr Color with_rgb(Rgb rgb) const {
    Color color(rgb);
    color.on_16_colours_ = on_16_colours_;
    return color;
  }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  static constexpr std::uint8_t kNone = 0xFF;

  ColorKind kind_ = ColorKind::Default;
  Rgb value_;  // the named colour's number in r for Named; all zero for Default
  std::uint8_t on_16_colours_ = kNone;
};

struct Style {
  Color fg;
  bool bold = false;
  friend bool operator==(const Style&, const Style&) = default;
};

// 30 to 37 and 90 to 97.
int sgr_foreground_code(NamedColor color);

// The values xterm shows the sixteen colours with by default. Terminals let users change them,
// so these serve only where a named colour has to be compared with an RGB one.
Rgb standard_rgb(NamedColor color);

// "default", "yellow", "bright-black", "#F2A33A", "#F2A33A/yellow": for test output.
std::string describe(Color color);

}  // namespace glimra::term
