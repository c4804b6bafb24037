/*
 * Paints frames, rows of styled text and blank areas into a Buffer, where a later draw replaces
 * what an earlier one left in a cell. A window is therefore drawn as clear, frame, text, with the
 * text going into the rectangle block_inner derives from the same Block. Nothing is kept between
 * calls.
 */
#include "widgets.h"

namespace glimra::term {

void render_block(const Block& block, Rect area, Buffer& buffer) {
  const Rect target = intersection(area, buffer.area());
  // An area without width or height has to leave here, since right() - 1 below would wrap round at
  // column 0.
  if (target.empty()) return;
  const std::uint16_t left = area.x;
  const std::uint16_t top = area.y;
  const std::uint16_t right = area.right() - 1;  // the last column and row, not past them
  const std::uint16_t bottom = area.bottom() - 1;
  const Style style = block.border_style;

  buffer.fill(Rect{left, top, area.width, 1}, "─", style);
  buffer.fill(Rect{left, bottom, area.width, 1}, "─", style);
  buffer.fill(Rect{left, top, 1, area.height}, "│", style);
  buffer.fill(Rect{right, top, 1, area.height}, "│", style);
  // Corners come after the edges, because the edge fills run through the corner cells.
  buffer.fill(Rect{left, top, 1, 1}, "┌", style);
  buffer.fill(Rect{right, top, 1, 1}, "┐", style);
  buffer.fill(Rect{left, bottom, 1, 1}, "└", style);
  buffer.fill(Rect{right, bottom, 1, 1}, "┘", style);

  // The title sits between the corners and never covers them.
  if (area.width > 2) buffer.set_string(left + 1, top, block.title, block.title_style, right);
}

Rect block_inner(const Block& block, Rect area) { return inner(inner(area, 1), block.margin); }

void render_paragraph(std::span<const Line> lines, std::uint16_t offset, Rect area,
                      Buffer& buffer) {
  const Rect target = intersection(area, buffer.area());
  for (std::uint16_t y = target.y; y < target.bottom(); ++y) {
    const std::size_t index = std::size_t{offset} + static_cast<std::size_t>(y - area.y);
    if (index >= lines.size()) break;
    std::uint16_t column = area.x;
    for (const Span& span : lines[index].spans) {
      column = buffer.set_string(column, y, span.text, span.style, target.right());
      if (column >= target.right()) break;
    }
  }
}

void render_clear(Rect area, Buffer& buffer) { buffer.clear(area); }

}  // namespace glimra::term
