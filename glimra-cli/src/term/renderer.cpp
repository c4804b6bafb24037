/*
 * Turns two drawn frames into the terminal bytes that lead from one to the other. Each frame goes
 * through two stages: a comparison collects changed cells in row order, then an encoder writes
 * them, tracking cursor, colour and bold in a state that outlives the frame. Both stages ask the
 * same question about clusters of doubtful width, the first to redraw what follows them, the
 * second to stop relying on the cursor. The renderer needs start_frame before each finish_frame,
 * because finishing swaps its two buffers.
 */
#include "renderer.h"

#include <fmt/format.h>

#include <iterator>
#include <string_view>
#include <utility>

#include "code_point.h"

namespace glimra::term {
namespace {

// Appends parameters only, without the leading escape or the final 'm', so that append_style can
// join them to the bold code in one sequence.
void append_color(const TerminalColor& color, std::string& out) {
  auto to = std::back_inserter(out);
  switch (color.kind) {
    case TerminalColor::Kind::Default: out += "39"; return;
    case TerminalColor::Kind::Named:
      fmt::format_to(to, "{}", sgr_foreground_code(static_cast<NamedColor>(color.value)));
      return;
    case TerminalColor::Kind::Indexed: fmt::format_to(to, "38;5;{}", color.value); return;
    case TerminalColor::Kind::Rgb:
      fmt::format_to(to, "38;2;{};{};{}", color.rgb.r, color.rgb.g, color.rgb.b);
      return;
  }
}

// One SGR sequence with just the attributes that differ from what the terminal shows.
void append_style(Style style, ColorDepth depth, TerminalState& state, std::string& out) {
  const TerminalColor fg = terminal_color(style.fg, depth);
  // Without colour not even the default is written: the terminal starts in it and stays there.
  const bool fg_changes = depth != ColorDepth::None && state.fg != fg;
  // An empty optional differs from both true and false, so an unknown state is written out: plain
  // default text then gives "22;39" between the bracket and the 'm'.
  const bool bold_changes = state.bold != style.bold;
  if (!fg_changes && !bold_changes) return;
  out += "\x1b[";
  if (bold_changes) out += style.bold ? "1" : "22";
  if (bold_changes && fg_changes) out += ';';
  if (fg_changes) append_color(fg, out);
  out += 'm';
  state.bold = style.bold;
  if (fg_changes) state.fg = fg;
}

}  // namespace

bool has_uncertain_width(const Cell& cell) {
  const std::string_view symbol = cell.symbol.view();
  // A lone ASCII byte is certain, but "e" followed by U+0301 is three bytes and is not.
  if (symbol.empty() || static_cast<unsigned char>(symbol[0]) < 0x80) return symbol.size() > 1;
  const auto first = code_point_at(symbol, 0);
  return !first || first->length < symbol.size();
}

void diff_buffers(const Buffer& previous, const Buffer& next, FrameDiff& diff) {
  const Rect area = next.area();
  diff.area = area;
  // With differing areas rest_of_row starts true in each row, so previous_cells, which may be
  // shorter, is never indexed.
  diff.clear = previous.area() != area;
  diff.changes.clear();
  const auto next_cells = next.cells();
  const auto previous_cells = previous.cells();
  std::size_t index = 0;
  for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
    bool rest_of_row = diff.clear;
    for (std::uint16_t x = area.x; x < area.right(); ++x, ++index) {
      const Cell& cell = next_cells[index];
      if (cell.is_continuation()) continue;
      if (!rest_of_row && previous_cells[index] == cell) continue;
      diff.changes.push_back(CellChange{x, y, cell});
      // Only a rewritten cluster sets this; an unchanged one leaves the rest of its row to the
      // normal comparison.
      if (has_uncertain_width(cell)) rest_of_row = true;
    }
  }
}

FrameDiff diff_buffers(const Buffer& previous, const Buffer& next) {
  FrameDiff diff;
  diff_buffers(previous, next, diff);
  return diff;
}

TerminalColor terminal_color(Color color, ColorDepth depth) {
  if (depth == ColorDepth::None || color.is_default()) return {};
  if (const auto named = color.named()) {
    return {TerminalColor::Kind::Named, static_cast<std::uint8_t>(*named), {}};
  }
  const Rgb rgb = *color.rgb();
  switch (depth) {
    case ColorDepth::TrueColor: return {TerminalColor::Kind::Rgb, 0, rgb};
    case ColorDepth::Xterm256: return {TerminalColor::Kind::Indexed, nearest_xterm256(rgb), {}};
    default: {
      // The colour's own choice for 16 colours, if it has one, wins over the nearest match.
      const NamedColor named = color.on_16_colours().value_or(nearest_named(rgb));
      return {TerminalColor::Kind::Named, static_cast<std::uint8_t>(named), {}};
    }
  }
}

void encode_diff(const FrameDiff& diff, ColorDepth depth, TerminalState& state, std::string& out) {
  if (diff.clear) out += "\x1b[2J";
  for (const CellChange& change : diff.changes) {
    const Cell& cell = change.cell;
    if (cell.is_continuation()) continue;
    const CursorPosition position{change.x, change.y};
    // An unknown cursor also differs. For neighbouring narrow cells at x 3 and 4 in row 0, at most
    // one move is written, "1;4H", as terminal coordinates start at 1.
    if (state.cursor != position) {
      fmt::format_to(std::back_inserter(out), "\x1b[{};{}H", change.y + 1, change.x + 1);
    }
    append_style(cell.style, depth, state, out);
    const bool uncertain = has_uncertain_width(cell);
    // Erasing does not move the cursor; a terminal that draws the cluster in one column would
    // otherwise leave the second showing what was there before.
    if (uncertain && cell.width > 1) fmt::format_to(std::back_inserter(out), "\x1b[{}X", cell.width);
    out += cell.symbol.view();
    // Writing the last column leaves the cursor there with a wrap pending, which terminals
    // treat differently, so its position counts as unknown.
    const std::uint32_t after = std::uint32_t{change.x} + cell.width;
    // On an area from 0 to 80, a narrow cell at x 79 gives 80, which is not below right(), so the
    // next change moves the cursor explicitly.
    state.cursor = after < diff.area.right() && !uncertain
                       ? std::optional(CursorPosition{static_cast<std::uint16_t>(after), change.y})
                       : std::nullopt;
  }
}

Buffer& Renderer::start_frame(Rect area) {
  next_.reset(area);
  return next_;
}

std::string_view Renderer::finish_frame() {
  diff_buffers(previous_, next_, diff_);
  bytes_.clear();
  encode_diff(diff_, depth_, state_, bytes_);
  // The frame just encoded becomes the basis for the next comparison, and start_frame resets the
  // older buffer.
  std::swap(previous_, next_);
  return bytes_;
}

void Renderer::invalidate() {
  previous_ = Buffer();
  state_ = TerminalState{};
}

}  // namespace glimra::term
