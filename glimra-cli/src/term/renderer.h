#pragma once

// From buffers to terminal bytes. A frame is drawn into a fresh buffer; the difference from the
// previous frame is a list of changed cells, and only those are encoded, with as few cursor
// moves and colour changes as the terminal's known state allows. Nothing changed, nothing
// written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffer.h"
#include "color_depth.h"
#include "rect.h"

namespace glimra::term {

struct CellChange {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  Cell cell;
  friend bool operator==(const CellChange&, const CellChange&) = default;
};

struct FrameDiff {
  Rect area;           // the screen the changes are for
  bool clear = false;  // the screen is cleared before the changes are written
  std::vector<CellChange> changes;
};

// A character of several code points: an emoji with a skin tone, a flag, a letter with a
// combining mark. Terminals disagree with each other and with our width table about how many
// columns such a cluster takes (tmux draws a thumbs-up with a skin tone in four, a flag in
// two), so neither its own width nor the cursor after it can be trusted.
bool has_uncertain_width(const Cell& cell);

// What takes the screen from `previous` to `next`: the cells that differ, row by row. The
// second column of a wide character is left out, since writing its first column draws both.
// After a changed cell of uncertain width every later cell of its row counts as changed: the
// terminal may have drawn the cluster over them. When the areas differ (the terminal was
// resized) the screen is cleared and every cell counts as changed. `diff` is overwritten; its
// memory is reused.
void diff_buffers(const Buffer& previous, const Buffer& next, FrameDiff& diff);
FrameDiff diff_buffers(const Buffer& previous, const Buffer& next);

// A colour as written at some colour depth.
struct TerminalColor {
  enum class Kind : std::uint8_t { Default, Named, Indexed, Rgb };
  Kind kind = Kind::Default;
  std::uint8_t value = 0;  // the named colour or the palette index
  Rgb rgb;
  friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

// The colour `color` is written as at `depth`: RGB comes down to the nearest palette entry on
// terminals without 24-bit colour, and with no colour at all everything is the default.
TerminalColor terminal_color(Color color, ColorDepth depth);

struct CursorPosition {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// What the terminal is known to show after the bytes written so far; whatever is unknown is
// written out in full the next time it matters.
struct TerminalState {
  std::optional<CursorPosition> cursor;
  std::optional<TerminalColor> fg;
  std::optional<bool> bold;
};

// Appends the bytes for `diff` to `out` and updates `state`. A cell of uncertain width first
// erases the columns it takes here, in case the terminal draws it narrower, and leaves the
// cursor position unknown.
void encode_diff(const FrameDiff& diff, ColorDepth depth, TerminalState& state, std::string& out);

// Keeps the previous frame and turns each new one into bytes. All memory is reused from frame
// to frame, so an idle frame allocates nothing.
class Renderer {
 public:
  explicit Renderer(ColorDepth depth) : depth_(depth) {}

  // A blank buffer at `area` for the next frame.
  Buffer& start_frame(Rect area);
  // The bytes that show the frame drawn since start_frame; empty when nothing changed. Valid
  // until the next call.
  std::string_view finish_frame();
  // The screen no longer shows the previous frame (or is not known to): the next frame clears
  // it and is written in full.
  void invalidate();

  ColorDepth depth() const { return depth_; }

 private:
  ColorDepth depth_;
  Buffer previous_;
  Buffer next_;
  FrameDiff diff_;
  TerminalState state_;
  std::string bytes_;
};

}  // namespace glimra::term
