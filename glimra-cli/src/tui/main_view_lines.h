#pragma once

// The pieces the main view's lines are made of. Every line is laid out for a fixed line width
// counted in terminal columns, the frame's inner width less two, so that right-hand texts line
// up whatever characters the texts hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "term/widgets.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {

// `fraction` × 100 with `precision` digits after the point (none: no point), then "%". Rounded
// to nearest from the stored value, halfway cases to the even digit.
std::string percent_text(double fraction, std::uint8_t precision);

// The spaces between two texts on one line: enough for the right text to end at `width` when
// `used` columns are already taken, and one when they do not fit.
std::size_t gap_width(std::size_t width, std::size_t used);

// `left`, spaces, `right`: the right text ends at `width` when both fit, else one space between.
std::string justify_line(std::string_view left, std::string_view right, std::size_t width);

// "─" `width` times, in muted.
Line horizontal_rule(std::size_t width, const Palette& palette);

// `n` cells (at least one): filled "█" in accent for the fraction, "░" in muted for the rest,
// and a bright white "◆" at the marker's position when there is one.
Line progress_bar(double fraction, std::optional<double> marker, std::size_t n,
                  const Palette& palette);

// `n` cells (at least one) of the waking day: "─" in highlight from sunrise to sunset, "·" in
// muted at night.
Line sun_strip(double sunrise_fraction, double sunset_fraction, std::size_t n,
               const Palette& palette);

// `title` when it takes at most `room` columns; otherwise as much of it as fits in room − 1
// columns and "…", just "…" with room for one, and nothing with no room.
std::string shorten_title(std::string_view title, std::size_t room);

}  // namespace glimra::tui
