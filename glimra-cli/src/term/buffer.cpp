/*
 * Stores a rectangle of cells as one row-by-row array and draws text into it while keeping
 * two-column characters whole. Strings, single characters and fills all end in `place`, which
 * first releases any wide character it is about to cut and then writes the new one. Neither
 * `place` nor the helpers below it check bounds, so each caller has to do so first. Coordinates
 * are absolute, with the area's origin subtracted only when a cell is looked up. The free
 * functions at the end turn a buffer into text and rows of text into a buffer.
 */
#include "buffer.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "contract_failure.h"

namespace glimra::term {
namespace {

std::string describe(Style style) {
  std::string text = term::describe(style.fg);
  if (style.bold) text += " bold";
  return text;
}

}  // namespace

void Buffer::reset(Rect area) {
  static_assert(std::is_trivially_copyable_v<Cell>);
  area_ = area;
  cells_.resize(area.area());
  // An empty area has no first cell to copy from.
  if (cells_.empty()) return;
  // Every frame starts blank. Copying blocks that double in size is many times faster than
  // assigning cell by cell, which the compiler does member by member.
  cells_[0] = Cell{};
  // `done` cells are blank so far; ten cells are filled by copies of 1, 2, 4 and 2. A copy is
  // never longer than `done`, so source and target do not overlap, as memcpy requires.
  for (std::size_t done = 1; done < cells_.size();) {
    const std::size_t count = std::min(done, cells_.size() - done);
    std::memcpy(&cells_[done], &cells_[0], count * sizeof(Cell));
    done += count;
  }
}

std::size_t Buffer::index_of(std::uint16_t x, std::uint16_t y) const {
  // In an area at (2, 1) that is 10 wide, (5, 3) is cell 2 * 10 + 3 = 23.
  return static_cast<std::size_t>(y - area_.y) * area_.width +
         static_cast<std::size_t>(x - area_.x);
}

const Cell& Buffer::cell(std::uint16_t x, std::uint16_t y) const {
  // Checked before the lookup, because a column just past the right edge would otherwise give a
  // cell of the next row.
  if (!area_.contains(x, y)) {
    contract_failure(fmt::format("cell ({}, {}) read outside the buffer", x, y));
  }
  return cells_[index_of(x, y)];
}

// Makes the cell at (x, y) a character of its own: the other half of a wide character it
// belongs to becomes a blank, so that overwriting one half never leaves the other behind.
void Buffer::detach(std::uint16_t x, std::uint16_t y) {
  Cell& cell = cells_[index_of(x, y)];
  Cell* other = nullptr;
  if (cell.width == 0 && x > area_.x) other = &cells_[index_of(x - 1, y)];
  if (cell.width == 2 && x + 1 < area_.right()) other = &cells_[index_of(x + 1, y)];
  if (other == nullptr) return;
  // The other half keeps its style; only its character and width change.
  other->symbol = Symbol(' ');
  other->width = 1;
}

void Buffer::set_grapheme(std::uint16_t x, std::uint16_t y, const Grapheme& grapheme, Style style) {
  const std::uint8_t width = grapheme.width;
  if (width == 0 || !area_.contains(x, y) || std::uint32_t{x} + width > area_.right()) return;
  place(x, y, grapheme, style);
}

void Buffer::place(std::uint16_t x, std::uint16_t y, const Grapheme& grapheme, Style style) {
  Cell& head = cells_[index_of(x, y)];
  // The common case, a narrow character over a narrow one, needs no care for neighbours.
  if (grapheme.width == 1 && head.width == 1) {
    head.symbol = grapheme.symbol;
    head.style = style;
    return;
  }
  // Both calls read the old widths, so they must come before the head is written. A narrow
  // character put on the second half of a wide one at columns 3 and 4 finds width 0 at 4 and
  // blanks column 3.
  detach(x, y);
  if (grapheme.width == 2) detach(x + 1, y);
  head.symbol = grapheme.symbol;
  head.width = grapheme.width;
  head.style = style;
  // The second column carries the same style, so a run of equal styles is not broken in the middle
  // of a character.
  if (grapheme.width == 2) cells_[index_of(x + 1, y)] = Cell{Symbol(), 0, style};
}

std::uint16_t Buffer::set_string(std::uint16_t x, std::uint16_t y, std::string_view text,
                                 Style style, std::uint16_t right) {
  if (y < area_.y || y >= area_.bottom()) return x;
  const std::uint32_t limit = std::min(right, area_.right());
  std::uint32_t column = x;
  GraphemeReader reader(text);
  while (const auto grapheme = reader.next()) {
    if (grapheme->width == 0) continue;
    // With a limit of 10, a wide character at column 9 would reach 11, so drawing ends and 9 is
    // returned; later narrow characters do not move up into the free column.
    if (column + grapheme->width > limit) break;
    // A text that starts left of the area shows from the first character wholly inside.
    if (column >= area_.x) place(static_cast<std::uint16_t>(column), y, *grapheme, style);
    column += grapheme->width;
  }
  return static_cast<std::uint16_t>(column);
}

void Buffer::fill(Rect area, std::string_view symbol, Style style) {
  const Rect target = intersection(area, area_);
  GraphemeReader reader(symbol);
  const auto grapheme = reader.next();
  if (!grapheme || grapheme->width == 0) return;
  for (std::uint16_t y = target.y; y < target.bottom(); ++y) {
    // A wide symbol over five columns covers four, and the fifth keeps what it had. The 32-bit `x`
    // cannot wrap near column 65535.
    for (std::uint32_t x = target.x; x + grapheme->width <= target.right(); x += grapheme->width) {
      set_grapheme(static_cast<std::uint16_t>(x), y, *grapheme, style);
    }
  }
}

void Buffer::set_style(Rect area, Style style) {
  const Rect target = intersection(area, area_);
  for (std::uint16_t y = target.y; y < target.bottom(); ++y) {
    for (std::uint16_t x = target.x; x < target.right(); ++x) {
      // Goes cell by cell, so an area edge inside a wide character restyles only one of its
      // halves.
      cells_[index_of(x, y)].style = style;
    }
  }
}

void Buffer::clear(Rect area) { fill(area, " ", Style{}); }

std::vector<std::string> buffer_rows(const Buffer& buffer) {
  const Rect area = buffer.area();
  std::vector<std::string> rows;
  rows.reserve(area.height);
  for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
    std::string row;
    for (std::uint16_t x = area.x; x < area.right(); ++x) row += buffer.cell(x, y).symbol.view();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string describe_buffer(const Buffer& buffer) {
  const Rect area = buffer.area();
  std::string text =
      fmt::format("{}x{} buffer at ({}, {})\n", area.width, area.height, area.x, area.y);
  for (const std::string& row : buffer_rows(buffer)) text += fmt::format("\"{}\"\n", row);
  text += "styles:\n";
  for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
    for (std::uint16_t x = area.x; x < area.right();) {
      const Style style = buffer.cell(x, y).style;
      // `end` is the column after the run: a style on columns 2, 3 and 4 prints as 2..5, and the
      // next run starts at 5.
      std::uint16_t end = x + 1;
      while (end < area.right() && buffer.cell(end, y).style == style) ++end;
      if (style != Style{})
        text += fmt::format("  row {}, columns {}..{}: {}\n", y, x, end, describe(style));
      x = end;
    }
  }
  return text;
}

void PrintTo(const Buffer& buffer, std::ostream* out) { *out << "\n" << describe_buffer(buffer); }

// Reads the rows twice, first to find the widest and then to draw them; shorter rows keep the
// blanks of the fresh buffer on their right.
Buffer buffer_from_rows(std::initializer_list<std::string_view> rows) {
  std::uint16_t width = 0;
  for (const std::string_view row : rows) {
    // Summed in 32 bits and capped at 65535 afterwards, since a 16-bit sum could wrap round to a
    // small width.
    std::uint32_t columns = 0;
    GraphemeReader reader(row);
    while (const auto grapheme = reader.next()) columns += grapheme->width;
    width = static_cast<std::uint16_t>(
        std::max<std::uint32_t>(width, std::min<std::uint32_t>(columns, UINT16_MAX)));
  }
  Buffer buffer(Rect{0, 0, width, static_cast<std::uint16_t>(rows.size())});
  std::uint16_t y = 0;
  for (const std::string_view row : rows) buffer.set_string(0, y++, row, Style{});
  return buffer;
}

}  // namespace glimra::term
