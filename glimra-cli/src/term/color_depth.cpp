#include "color_depth.h"

#include <algorithm>
#include <array>
#include <limits>

namespace glimra::term {
namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int distance(Rgb a, int r, int g, int b) {
  const int dr = a.r - r;
  const int dg = a.g - g;
  const int db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

// The cube level nearest to one component, the lower one on a tie; the levels are 95 apart at
// the bottom and 40 apart above, hence the uneven thresholds (halfway points 47.5, 115, 155 …).
int nearest_cube_step(int value) {
  if (value < 48) return 0;
  if (value <= 115) return 1;
  return (value - 36) / 40;
}

}  // namespace

ColorDepth color_depth_from_environment(std::optional<std::string_view> no_color,
                                        std::optional<std::string_view> colorterm,
                                        std::optional<std::string_view> term, ColorDepth least) {
  if (no_color && !no_color->empty()) return ColorDepth::None;
  if (colorterm && (*colorterm == "truecolor" || *colorterm == "24bit")) {
    return ColorDepth::TrueColor;
  }
  if (term && term->find("256color") != std::string_view::npos) {
    return std::max(ColorDepth::Xterm256, least);
  }
  return std::max(ColorDepth::Ansi16, least);
}

ColorDepth color_depth_from_environment(const VariableLookup& variable, ColorDepth least) {
  return color_depth_from_environment(variable("NO_COLOR"), variable("COLORTERM"),
                                      variable("TERM"), least);
}

std::uint8_t nearest_xterm256(Rgb rgb) {
  const int r = nearest_cube_step(rgb.r);
  const int g = nearest_cube_step(rgb.g);
  const int b = nearest_cube_step(rgb.b);
  const int cube_distance = distance(rgb, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);

  // Gray ramp: 24 levels 8, 18, … 238. Its nearest entry to the mean is tried with its
  // neighbours, since the mean alone does not decide the distance in three components.
  const int mean = (rgb.r + rgb.g + rgb.b) / 3;
  const int guess = std::clamp((mean - 3) / 10, 0, 23);
  int gray = guess;
  int gray_distance = std::numeric_limits<int>::max();
  for (int step = std::max(guess - 1, 0); step <= std::min(guess + 1, 23); ++step) {
    const int level = 8 + 10 * step;
    const int d = distance(rgb, level, level, level);
    if (d < gray_distance) gray = step, gray_distance = d;
  }
  if (gray_distance < cube_distance) return static_cast<std::uint8_t>(232 + gray);
  return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

NamedColor nearest_named(Rgb rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const Rgb candidate = standard_rgb(static_cast<NamedColor>(i));
    const int d = distance(rgb, candidate.r, candidate.g, candidate.b);
    if (d < best_distance) best = i, best_distance = d;
  }
  return static_cast<NamedColor>(best);
}

}  // namespace glimra::term
