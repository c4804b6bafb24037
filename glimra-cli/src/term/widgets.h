#pragma once

// The few widgets the screens are made of. Each draws into a buffer only, inside the area it is
// given (clipped to the buffer), and draws less rather than failing when the area is tiny.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "buffer.h"
#include "color.h"
#include "rect.h"

namespace glimra::term {

// A frame of single lines (┌─┐│└┘) with a title on the top border at the left, and `margin`
// empty cells between the border and the content on every side.
struct Block {
  std::string title;
  std::uint16_t margin = 0;
  Style border_style;
  Style title_style;
};

void render_block(const Block& block, Rect area, Buffer& buffer);
// Where the content goes: inside the border and the margin.
Rect block_inner(const Block& block, Rect area);

struct Span {
  std::string text;
  Style style;
};

// One line of text made of spans, each in its own style.
struct Line {
  std::vector<Span> spans;

  Line() = default;
  Line(std::vector<Span> line_spans) : spans(std::move(line_spans)) {}
  // A line of one span.
  Line(std::string text, Style style = {}) : spans{Span{std::move(text), style}} {}
};

// Draws lines top-aligned and left-aligned, starting with line `offset`; lines are not wrapped
// but cut at the right edge of the area.
void render_paragraph(std::span<const Line> lines, std::uint16_t offset, Rect area, Buffer& buffer);

// Blank default cells over the area, for drawing a window over what is below it.
void render_clear(Rect area, Buffer& buffer);

}  // namespace glimra::term
