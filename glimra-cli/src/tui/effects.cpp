#include "tui/effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

// Blends towards white: 0 keeps the colour, 1 is white.
std::uint8_t lighten_channel(std::uint8_t channel, double amount) {
  const double value = channel + (255.0 - channel) * amount;
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// From this eased level of the swing on, a named colour shows as its bright variant: about the
// upper half of the swing.
constexpr double kBrightLevel = 0.4;

// The terminal's own colours stay the terminal's: we do not know what they look like, and an
// RGB guess at them is unreadable on a terminal of the other brightness. So the default colour
// never changes, and a named colour only moves to its bright variant near the top of the swing
// (`level` is the eased position, 0 to 1).
std::optional<Color> lighten(Color color, double amount, double level) {
  if (const auto rgb = color.rgb()) {
    const double by = amount * level;
    return color.with_rgb(
        Rgb{lighten_channel(rgb->r, by), lighten_channel(rgb->g, by), lighten_channel(rgb->b, by)});
  }
  if (const auto named = color.named()) {
    const auto index = static_cast<std::uint8_t>(*named);
    if (level < kBrightLevel || index >= 8) return color;
    return Color(static_cast<NamedColor>(index + 8));
  }
  return std::nullopt;
}

// Sine ease in and out over 0 … 1.
double ease(double t) { return 0.5 - 0.5 * std::cos(std::numbers::pi * t); }

std::uint32_t whole_millis_capped(milliseconds elapsed) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (elapsed.count() <= 0) return 0;
  if (elapsed.count() >= kMax) return kMax;
  return static_cast<std::uint32_t>(elapsed.count());
}

}  // namespace

std::uint64_t animation_frame(Motion level, milliseconds since_start) {
  const auto millis =
      static_cast<std::uint64_t>(std::max<milliseconds::rep>(since_start.count(), 0));
  switch (level) {
    case Motion::Full:
      return millis / 140;
    case Motion::Reduced:
      return millis / 650;
    case Motion::Off:
      return 0;
  }
  return 0;
}

milliseconds input_wait(Motion level) {
  switch (level) {
    case Motion::Full:
      return milliseconds{50};
    case Motion::Reduced:
      return milliseconds{250};
    case Motion::Off:
      return milliseconds{1000};
  }
  return milliseconds{1000};
}

void MotionEffects::Pulse::advance(std::uint32_t elapsed_ms) {
  const std::uint64_t swing = std::uint64_t{duration_ms} * 2;
  position_ms = (position_ms + elapsed_ms) % swing;
}

std::optional<Color> MotionEffects::Pulse::current() const {
  // Forward over the first half of the swing, backward over the second.
  const std::uint64_t from_rest =
      position_ms <= duration_ms ? position_ms : std::uint64_t{duration_ms} * 2 - position_ms;
  if (from_rest == 0) return std::nullopt;
  const double t = static_cast<double>(from_rest) / duration_ms;
  const std::optional<Color> lightened = lighten(target, amount, ease(t));
  // Unchanged is as good as at rest: nothing to recolour.
  if (lightened == target) return std::nullopt;
  return lightened;
}

MotionEffects::MotionEffects(Motion level, const Palette& palette)
    : level_(level), accent_(palette.accent), highlight_(palette.highlight) {
  switch (level) {
    case Motion::Full:
      first_ = Pulse{palette.accent, 0.18, 4200};
      second_ = Pulse{palette.highlight, 0.08, 5200};
      break;
    case Motion::Reduced:
      first_ = Pulse{palette.accent, 0.10, 6000};
      break;
    case Motion::Off:
      break;
  }
}

void MotionEffects::refresh(Motion level, const Palette& palette) {
  if (level == level_ && palette.accent == accent_ && palette.highlight == highlight_) return;
  *this = MotionEffects(level, palette);
}

void MotionEffects::apply(Buffer& buffer, Rect area, milliseconds elapsed) {
  const std::uint32_t step = whole_millis_capped(elapsed);
  if (first_) first_->advance(step);
  if (second_) second_->advance(step);

  // The colours of this frame, worked out once; a pulse at rest recolours nothing.
  const std::optional<Color> first_colour = first_ ? first_->current() : std::nullopt;
  const std::optional<Color> second_colour = second_ ? second_->current() : std::nullopt;
  if (!first_colour && !second_colour) return;

  // Both pulses test the colour the cell was drawn with, so the second never picks up a cell
  // the first has just lightened; where both match, the second is applied last and wins.
  const Rect target = intersection(area, buffer.area());
  const std::span<Cell> cells = buffer.cells();
  const Rect whole = buffer.area();
  for (std::uint16_t y = target.y; y < target.bottom(); ++y) {
    const std::size_t row_start = static_cast<std::size_t>(y - whole.y) * whole.width +
                                  static_cast<std::size_t>(target.x - whole.x);
    for (Cell& cell : cells.subspan(row_start, target.width)) {
      const Color drawn = cell.style.fg;
      if (first_colour && drawn == first_->target) cell.style.fg = *first_colour;
      if (second_colour && drawn == second_->target) cell.style.fg = *second_colour;
    }
  }
}

}  // namespace glimra::tui
