#pragma once

// Splitting an area from top to bottom into stacked parts.

#include <cstdint>
#include <span>
#include <vector>

#include "rect.h"

namespace glimra::term {

struct Constraint {
  enum class Kind : std::uint8_t {
    Length,  // exactly `value` rows
    Min,     // at least `value` rows; grows when no Fill part takes the rest
    Fill,    // a share of the rest in proportion to `value`
  };
  Kind kind = Kind::Length;
  std::uint16_t value = 0;

  static constexpr Constraint length(std::uint16_t rows) { return {Kind::Length, rows}; }
  static constexpr Constraint min(std::uint16_t rows) { return {Kind::Min, rows}; }
  static constexpr Constraint fill(std::uint16_t weight = 1) { return {Kind::Fill, weight}; }
};

// One rectangle per constraint, stacked without gaps from the top of `area`, each as wide as
// `area`. When the height is short, the Min parts keep their rows first and the Length parts get
// what is left from the top down, so a list keeps its one line before a footer does. Rows nobody
// takes stay unused at the bottom.
std::vector<Rect> split_vertical(Rect area, std::span<const Constraint> constraints);

}  // namespace glimra::term
