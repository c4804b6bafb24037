#pragma once

// A grid of cells over a rectangle: what one frame of the screen shows. Views draw into a buffer
// and nothing else, so a screen is tested by drawing it and reading the buffer back.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "color.h"
#include "grapheme.h"
#include "rect.h"

namespace glimra::term {

struct Cell {
  Symbol symbol{' '};
  // Columns the symbol takes: 1 or 2. A wide character's second column is a cell of width 0
  // with an empty symbol, so that nothing is ever drawn over half of it.
  std::uint8_t width = 1;
  Style style;

  bool is_continuation() const { return width == 0; }
  // Byte for byte: every frame compares thousands of cells, and all bytes of a cell, unused
  // symbol bytes included, are kept in a defined state.
  friend bool operator==(const Cell& a, const Cell& b) {
    return std::memcmp(&a, &b, sizeof(Cell)) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<Cell>);

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(Rect area) { reset(area); }

  Rect area() const { return area_; }
  // Blank cells over `area`, reusing the memory already held.
  void reset(Rect area);

  // The cell at absolute coordinates inside the area; outside it is an internal failure.
  const Cell& cell(std::uint16_t x, std::uint16_t y) const;
  // Row by row from the top left. Styles may be changed freely here (effects recolour cells);
  // characters go through the drawing calls below, which keep wide characters whole.
  std::span<Cell> cells() { return cells_; }
  std::span<const Cell> cells() const { return cells_; }

  // Draws `text` from (x, y) to the right, cut before column `right` and at the area's right
  // edge; a wide character that would straddle the cut is left out whole. Control characters
  // are left out. Returns the column after the last cell drawn.
  std::uint16_t set_string(std::uint16_t x, std::uint16_t y, std::string_view text, Style style,
                           std::uint16_t right = UINT16_MAX);
  // Puts one character at (x, y) when all its columns are inside the area.
  void set_grapheme(std::uint16_t x, std::uint16_t y, const Grapheme& grapheme, Style style);
  // Covers `area` with the first character of `symbol` in `style`.
  void fill(Rect area, std::string_view symbol, Style style);
  // Changes the style of every cell of `area`, keeping the characters.
  void set_style(Rect area, Style style);
  // Blank default cells over `area`.
  void clear(Rect area);

  friend bool operator==(const Buffer&, const Buffer&) = default;

 private:
  std::size_t index_of(std::uint16_t x, std::uint16_t y) const;
  void detach(std::uint16_t x, std::uint16_t y);
  // set_grapheme once the character is known to fit.
  void place(std::uint16_t x, std::uint16_t y, const Grapheme& grapheme, Style style);

  Rect area_;
  std::vector<Cell> cells_;
};

// The text of every row, the second column of a wide character adding nothing.
std::vector<std::string> buffer_rows(const Buffer& buffer);

// The rows of text, quoted, then the runs of cells that carry a colour or bold, for failure
// output of rendering tests.
std::string describe_buffer(const Buffer& buffer);
void PrintTo(const Buffer& buffer, std::ostream* out);

// A buffer at (0, 0) as wide as its widest row, with the rows drawn in the default style.
Buffer buffer_from_rows(std::initializer_list<std::string_view> rows);

}  // namespace glimra::term
