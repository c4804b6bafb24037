#pragma once

// A rectangle of terminal cells. Right and bottom edges are exclusive, and every operation clamps
// at the edges of the 16-bit coordinate space instead of wrapping around, so a widget handed a
// tiny or degenerate area draws less rather than drawing somewhere else.

#include <cstdint>

namespace glimra::term {

struct Rect {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  // One past the last column and row; a rectangle reaching past 65535 ends there.
  constexpr std::uint16_t right() const { return saturating_add(x, width); }
  constexpr std::uint16_t bottom() const { return saturating_add(y, height); }
  constexpr bool empty() const { return width == 0 || height == 0; }
  constexpr std::uint32_t area() const { return std::uint32_t{width} * height; }
  constexpr bool contains(std::uint16_t column, std::uint16_t row) const {
    return column >= x && column < right() && row >= y && row < bottom();
  }

  friend bool operator==(const Rect&, const Rect&) = default;

 private:
  static constexpr std::uint16_t saturating_add(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t sum = std::uint32_t{a} + b;
    return static_cast<std::uint16_t>(sum > UINT16_MAX ? UINT16_MAX : sum);
  }
};

// The cells both rectangles cover; empty (at the later of the two corners) when they do not meet.
Rect intersection(Rect a, Rect b);

// The rectangle `margin` cells in from every side; empty when the margins meet.
Rect inner(Rect area, std::uint16_t margin);

}  // namespace glimra::term
