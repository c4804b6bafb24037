#include "tui/main_view_lines.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "term/text_columns.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

constexpr std::string_view kRuleCell = "\u2500";      // ─
constexpr std::string_view kFilledCell = "\u2588";    // █
constexpr std::string_view kEmptyCell = "\u2591";     // ░
constexpr std::string_view kMarkerCell = "\u25c6";    // ◆
constexpr std::string_view kDaylightCell = "\u2500";  // ─
constexpr std::string_view kNightCell = "\u00b7";     // ·
constexpr std::string_view kEllipsis = "\u2026";      // …

// A fraction limited to 0 … 1; a value that is not a number counts as 0 rather than reaching
// the integer conversion below, where it would be undefined.
double limit_to_unit(double fraction) {
  if (!(fraction > 0.0)) return 0.0;
  return fraction < 1.0 ? fraction : 1.0;
}

// The cell `fraction` of the way along `cells`, halfway cases away from zero.
std::size_t cell_at(double fraction, std::size_t cells) {
  return static_cast<std::size_t>(std::round(static_cast<double>(cells) * limit_to_unit(fraction)));
}

// Collects cells into spans, one span per run of cells with the same look, so that a bar of a
// few hundred cells is a handful of spans.
class CellRuns {
 public:
  explicit CellRuns(std::size_t cells) : left_(cells) { spans_.reserve(3); }

  void add(std::string_view glyph, Style style) {
    if (spans_.empty() || spans_.back().style != style) {
      spans_.push_back(Span{{}, style});
      spans_.back().text.reserve(left_ * glyph.size());  // at most the rest of the cells
    }
    spans_.back().text += glyph;
    --left_;
  }

  Line take() { return Line(std::move(spans_)); }

 private:
  std::size_t left_;
  std::vector<Span> spans_;
};

}  // namespace

std::string percent_text(double fraction, std::uint8_t precision) {
  return fmt::format("{:.{}f}%", fraction * 100.0, precision);
}

std::size_t gap_width(std::size_t width, std::size_t used) {
  return width > used ? width - used : 1;
}

std::string justify_line(std::string_view left, std::string_view right, std::size_t width) {
  const std::size_t gap = gap_width(width, display_width(left) + display_width(right));
  std::string line;
  line.reserve(left.size() + gap + right.size());
  line += left;
  line.append(gap, ' ');
  line += right;
  return line;
}

Line horizontal_rule(std::size_t width, const Palette& palette) {
  std::string rule;
  rule.reserve(width * kRuleCell.size());
  for (std::size_t i = 0; i < width; ++i) rule += kRuleCell;
  return Line(std::move(rule), Style{palette.muted});
}

Line progress_bar(double fraction, std::optional<double> marker, std::size_t n,
                  const Palette& palette) {
  const std::size_t cells = n > 0 ? n : 1;
  const std::size_t filled = cell_at(fraction, cells);
  // Past the last cell when there is no marker.
  const std::size_t marked = marker ? cell_at(*marker, cells - 1) : cells;
  CellRuns runs(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    if (i == marked) {
      runs.add(kMarkerCell, Style{kBarMarkerColor});
    } else if (i < filled) {
      runs.add(kFilledCell, Style{palette.accent});
    } else {
      runs.add(kEmptyCell, Style{palette.muted});
    }
  }
  return runs.take();
}

Line sun_strip(double sunrise_fraction, double sunset_fraction, std::size_t n,
               const Palette& palette) {
  const std::size_t cells = n > 0 ? n : 1;
  const std::size_t sunrise = cell_at(sunrise_fraction, cells);
  const std::size_t sunset = cell_at(sunset_fraction, cells);
  CellRuns runs(cells);
  for (std::size_t k = 0; k < cells; ++k) {
    if (sunrise <= k && k < sunset) {
      runs.add(kDaylightCell, Style{palette.highlight});
    } else {
      runs.add(kNightCell, Style{palette.muted});
    }
  }
  return runs.take();
}

std::string shorten_title(std::string_view title, std::size_t room) {
  if (display_width(title) <= room) return std::string(title);
  if (room == 0) return {};
  // A wide character that would straddle the last column is left out whole, so the title may
  // end a column early; the line's gap takes up the difference.
  std::string shortened(take_columns(title, room - 1));
  shortened += kEllipsis;
  return shortened;
}

}  // namespace glimra::tui
