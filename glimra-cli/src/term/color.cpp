/*
 * Maps the sixteen named colours to SGR codes, RGB values and names. Both tables are indexed by
 * the number of the NamedColor, so their order must match the enum.
 */
#include "color.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace glimra::term {
namespace {

constexpr std::array<Rgb, 16> kStandardRgb{{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

constexpr std::array<std::string_view, 16> kNames{
    "black",        "red",           "green",       "yellow",         "blue",
    "magenta",      "cyan",          "white",       "bright-black",   "bright-red",
    "bright-green", "bright-yellow", "bright-blue", "bright-magenta", "bright-cyan",
    "bright-white"};

}  // namespace

int sgr_foreground_code(NamedColor color) {
  const int index = static_cast<int>(color);
  // The bright half starts at 90, not 38: Red is 1 and gives 31, BrightRed is 9 and gives 91.
  return index < 8 ? 30 + index : 90 + (index - 8);
}

Rgb standard_rgb(NamedColor color) { return kStandardRgb[static_cast<std::size_t>(color)]; }

std::string describe(Color color) {
  if (const auto named = color.named())
    return std::string(kNames[static_cast<std::size_t>(*named)]);
  if (const auto rgb = color.rgb()) {
    std::string text = fmt::format("#{:02X}{:02X}{:02X}", rgb->r, rgb->g, rgb->b);
    // Color equality includes the sixteen-colour choice, so the suffix tells apart two colours
    // that share an RGB value but not that choice.
    if (const auto named = color.on_16_colours()) {
      text += '/';
      text += kNames[static_cast<std::size_t>(*named)];
    }
    return text;
  }
  return "default";
}

}  // namespace glimra::term
