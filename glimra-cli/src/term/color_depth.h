#pragma once

// How many colours the terminal is told about, and how colours are brought down to that depth.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "color.h"

namespace glimra::term {

enum class ColorDepth : std::uint8_t {
  None,       // no colour sequences at all
  Ansi16,     // the sixteen standard colours
  Xterm256,   // the xterm 256-colour palette
  TrueColor,  // 24-bit RGB
};

// From the values of NO_COLOR, COLORTERM and TERM (absent when unset): no colour when NO_COLOR
// is set and not empty; 24-bit when COLORTERM is "truecolor" or "24bit"; 256 colours when TERM
// contains "256color"; else the sixteen. `least` is what the terminal is known to take without
// a variable saying so (TerminalScreen::least_color_depth()): the variables only add to it.
ColorDepth color_depth_from_environment(std::optional<std::string_view> no_color,
                                        std::optional<std::string_view> colorterm,
                                        std::optional<std::string_view> term,
                                        ColorDepth least = ColorDepth::Ansi16);

// A lookup of environment variables by name, absent when unset. The toolkit takes the caller's
// and never reads the process's own.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The same, with the three variables from `variable`.
ColorDepth color_depth_from_environment(const VariableLookup& variable,
                                        ColorDepth least = ColorDepth::Ansi16);

// The nearest colour of the 6×6×6 cube and the gray ramp of the xterm palette (16 to 255); the
// first sixteen are left out because users redefine them.
std::uint8_t nearest_xterm256(Rgb rgb);

// The nearest of the sixteen standard colours, by their usual xterm values.
NamedColor nearest_named(Rgb rgb);

}  // namespace glimra::term
