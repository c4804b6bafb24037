/*
 * Computes overlaps and insets on edges rather than sizes, holding each far edge at or beyond its
 * near edge so that the final subtractions cannot wrap.
 */
#include "rect.h"

#include <algorithm>

namespace glimra::term {
namespace {

std::uint16_t saturating_add(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{a} + b, UINT16_MAX));
}

}  // namespace

Rect intersection(Rect a, Rect b) {
  const std::uint16_t left = std::max(a.x, b.x);
  const std::uint16_t top = std::max(a.y, b.y);
  // For columns 0 to 5 against 8 to 10, left is 8 and the nearer right edge 5; raising it to 8
  // gives width 0.
  const std::uint16_t right = std::max(left, std::min(a.right(), b.right()));
  const std::uint16_t bottom = std::max(top, std::min(a.bottom(), b.bottom()));
  return Rect{left, top, static_cast<std::uint16_t>(right - left),
              static_cast<std::uint16_t>(bottom - top)};
}

Rect inner(Rect area, std::uint16_t margin) {
  const std::uint16_t right = area.right();
  const std::uint16_t bottom = area.bottom();
  const std::uint16_t left = std::min(saturating_add(area.x, margin), right);
  const std::uint16_t top = std::min(saturating_add(area.y, margin), bottom);
  // Signed arithmetic lets the edge go below zero before the clamp: width 2 at column 0 with
  // margin 3 gives left 2 and max(2, -1), so width 0.
  const auto inner_right = static_cast<std::uint16_t>(std::max<int>(left, int{right} - margin));
  const auto inner_bottom = static_cast<std::uint16_t>(std::max<int>(top, int{bottom} - margin));
  return Rect{left, top, static_cast<std::uint16_t>(inner_right - left),
              static_cast<std::uint16_t>(inner_bottom - top)};
}

}  // namespace glimra::term
