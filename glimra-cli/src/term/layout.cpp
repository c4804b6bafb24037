/*
 * Divides a height in two stages: fixed demands are met from a shrinking remainder, then what is
 * left is shared among the parts that may grow. Row counts are kept by constraint index and become
 * rectangles only at the end, so the order of serving does not change the order on screen.
 */
#include "layout.h"

#include <algorithm>

namespace glimra::term {
namespace {

using Kind = Constraint::Kind;

// Hands `rest` out over the parts of `kind` in proportion to their weights; the remainder of
// the division goes to the earliest parts, one row each.
void share_out(std::span<const Constraint> constraints, Kind kind, bool by_weight,
               std::uint32_t rest, std::vector<std::uint32_t>& rows) {
  std::uint64_t total_weight = 0;
  for (const Constraint& c : constraints) {
    if (c.kind == kind) total_weight += by_weight ? c.value : 1;
  }
  if (total_weight == 0 || rest == 0) return;
  std::uint32_t given = 0;
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    if (constraints[i].kind != kind) continue;
    const std::uint64_t weight = by_weight ? constraints[i].value : 1;
    // The 64-bit weight keeps the product from overflowing. Division rounds down: 10 rows over
    // weights 1 and 2 give 3 and 6, and the loop below makes that 4 and 6.
    const auto share = static_cast<std::uint32_t>(rest * weight / total_weight);
    rows[i] += share;
    given += share;
  }
  // One pass is enough, as rounding loses less than one row per part with weight.
  for (std::size_t i = 0; i < constraints.size() && given < rest; ++i) {
    const bool takes = constraints[i].kind == kind && (!by_weight || constraints[i].value > 0);
    if (!takes) continue;
    ++rows[i];
    ++given;
  }
}

}  // namespace

std::vector<Rect> split_vertical(Rect area, std::span<const Constraint> constraints) {
  std::vector<std::uint32_t> rows(constraints.size(), 0);
  std::uint32_t left = area.height;
  const auto take = [&](std::size_t i, std::uint32_t wanted) {
    rows[i] = std::min(wanted, left);
    left -= rows[i];
  };
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    if (constraints[i].kind == Kind::Min) take(i, constraints[i].value);
  }
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    if (constraints[i].kind == Kind::Length) take(i, constraints[i].value);
  }
  // A Fill of weight 0 does not count: it can take no rows, and would only keep the Min parts from
  // growing.
  const bool has_fill = std::ranges::any_of(
      constraints, [](const Constraint& c) { return c.kind == Kind::Fill && c.value > 0; });
  if (has_fill) {
    share_out(constraints, Kind::Fill, true, left, rows);
  } else {
    share_out(constraints, Kind::Min, false, left, rows);
  }

  std::vector<Rect> parts;
  parts.reserve(constraints.size());
  std::uint16_t top = area.y;
  for (const std::uint32_t height : rows) {
    const Rect part{area.x, top, area.width, static_cast<std::uint16_t>(height)};
    parts.push_back(intersection(part, area));
    top = part.bottom();
  }
  return parts;
}

}  // namespace glimra::term
