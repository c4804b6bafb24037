/*
 * Draws blocks, paragraphs and cleared areas into small in-memory buffers, then compares the rows
 * as text and single cells for their style. No terminal is involved. Many areas are empty, one
 * cell large or partly outside the buffer, because clipping at the edges is what the widgets must
 * get right.
 */
#include "term/widgets.h"

#include <gtest/gtest.h>

namespace glimra::term {
namespace {

using Rows = std::vector<std::string>;

const Style kMuted{NamedColor::BrightBlack, false};
const Style kBold{Color{}, true};

TEST(Block, BorderTitleAndInnerArea) {
  Buffer buffer(Rect{0, 0, 12, 5});
  const Block block{" history ", 1, {}, {}};
  render_block(block, buffer.area(), buffer);
  EXPECT_EQ(buffer_rows(buffer), (Rows{
                                     "┌ history ─┐",
                                     "│          │",
                                     "│          │",
                                     "│          │",
                                     "└──────────┘",
                                 }))
      << describe_buffer(buffer);
  // Border and margin take one cell each on every side: 12 - 4 = 8 columns and 5 - 4 = 1 row,
  // starting at (2, 2).
  EXPECT_EQ(block_inner(block, buffer.area()), (Rect{2, 2, 8, 1}));
  // A margin of 2 needs 6 rows where there are 5; the height stops at 0 instead of wrapping below
  // it.
  EXPECT_EQ(block_inner(Block{"", 2, {}, {}}, buffer.area()), (Rect{3, 3, 6, 0}));
}

TEST(Block, TitleNeverCoversTheCorner) {
  Buffer buffer(Rect{0, 0, 8, 2});
  render_block(Block{" time at a glance ", 1, {}, kBold}, buffer.area(), buffer);
  // Between the corners there are 8 - 2 = 6 columns, which " time " fills exactly; the rest of the
  // title is dropped.
  EXPECT_EQ(buffer_rows(buffer), (Rows{"┌ time ┐", "└──────┘"}));
  EXPECT_EQ(buffer.cell(1, 0).style, kBold);
  EXPECT_EQ(buffer.cell(7, 0).style, Style{});
}

TEST(Block, TinyAreas) {
  for (const Rect area : {Rect{0, 0, 0, 0}, Rect{1, 1, 0, 3}, Rect{1, 1, 1, 1}, Rect{1, 1, 2, 1},
                          Rect{1, 1, 2, 2}, Rect{3, 3, 5, 5}}) {
    Buffer buffer(Rect{0, 0, 4, 4});
    render_block(Block{"title", 1, {}, {}}, area, buffer);
    const Rect inside = block_inner(Block{"title", 1, {}, {}}, area);
    // Holds only if the inner area never reaches outside the area it came from, even when nothing
    // is left of it.
    EXPECT_EQ(intersection(inside, area), inside);
  }
  Buffer buffer(Rect{0, 0, 2, 2});
  render_block(Block{"title", 0, {}, {}}, buffer.area(), buffer);
  EXPECT_EQ(buffer_rows(buffer), (Rows{"┌┐", "└┘"}));
  EXPECT_TRUE(block_inner(Block{}, buffer.area()).empty());
}

TEST(Paragraph, CutAtTheRightEdgeWithStyles) {
  const std::vector<Line> lines{
      Line({Span{"Day", kBold}, Span{"  7h left", kMuted}}),
      Line("second line is long"),
      Line(),
      Line("wide \u231b\u231b"),
  };
  Buffer buffer(Rect{0, 0, 12, 6});
  render_paragraph(lines, 0, Rect{1, 1, 10, 5}, buffer);
  // The area is 10 columns wide from column 1, so "Day  7h left", 12 columns over two spans, loses
  // its last two. The outer columns and row 0 must stay blank.
  EXPECT_EQ(buffer_rows(buffer), (Rows{
                                     "            ",
                                     " Day  7h le ",
                                     " second lin ",
                                     "            ",
                                     " wide \u231b\u231b  ",
                                     "            ",
                                 }))
      << describe_buffer(buffer);
  // "Day" covers columns 1 to 3 and the muted span starts with its own blanks at column 4; column
  // 11 is already outside the area.
  EXPECT_EQ(buffer.cell(3, 1).style, kBold);
  EXPECT_EQ(buffer.cell(4, 1).style, kMuted);
  EXPECT_EQ(buffer.cell(10, 1).style, kMuted);
  EXPECT_EQ(buffer.cell(11, 1).style, Style{});

  buffer = Buffer(Rect{0, 0, 8, 2});
  render_paragraph(lines, 0, Rect{0, 0, 8, 2}, buffer);
  EXPECT_EQ(buffer_rows(buffer)[1], "second l");
  buffer = Buffer(Rect{0, 0, 8, 1});
  // Offset 3 makes the fourth line the first one drawn: "wide " takes 5 columns and the first
  // hourglass 2, which leaves one of the 8.
  render_paragraph(lines, 3, Rect{0, 0, 8, 1}, buffer);
  EXPECT_EQ(buffer_rows(buffer)[0], "wide \u231b ");  // the second would straddle the edge
}

TEST(Paragraph, OffsetSkipsLines) {
  const std::vector<Line> lines{Line("one"), Line("two"), Line("three")};
  Buffer buffer(Rect{0, 0, 5, 2});
  render_paragraph(lines, 1, buffer.area(), buffer);
  EXPECT_EQ(buffer_rows(buffer), (Rows{"two  ", "three"}));
  buffer = Buffer(Rect{0, 0, 5, 2});
  // An offset far past the last line draws nothing, so the buffer equals a fresh one.
  render_paragraph(lines, 60000, buffer.area(), buffer);
  EXPECT_EQ(buffer, Buffer(Rect{0, 0, 5, 2}));
}

TEST(Widgets, SurviveEmptyAndOneCellAreas) {
  const std::vector<Line> lines{Line("\u231bwide"), Line("x")};
  for (const Rect area :
       {Rect{}, Rect{0, 0, 1, 1}, Rect{1, 0, 1, 1}, Rect{0, 0, 0, 1}, Rect{9, 9, 1, 1}}) {
    // Nothing is compared inside this loop: the calls only have to return for areas that are
    // empty, a single cell or wholly outside the 2 by 1 buffer.
    Buffer buffer(Rect{0, 0, 2, 1});
    render_paragraph(lines, 0, area, buffer);
    render_paragraph(lines, 65535, area, buffer);
    render_block(Block{"t", 3, {}, {}}, area, buffer);
    render_clear(area, buffer);
  }
  Buffer empty;
  render_block(Block{"t", 1, {}, {}}, Rect{0, 0, 3, 3}, empty);
  render_paragraph(lines, 0, Rect{0, 0, 3, 3}, empty);
  render_clear(Rect{0, 0, 3, 3}, empty);
  EXPECT_EQ(empty, Buffer());

  Buffer one(Rect{0, 0, 1, 1});
  render_paragraph(lines, 0, one.area(), one);
  EXPECT_EQ(buffer_rows(one), (Rows{" "}));  // a wide character does not fit in one cell
  render_block(Block{"t", 1, {}, {}}, one.area(), one);
  // Only the row count is checked, so what a block draws in a single cell is left open.
  EXPECT_EQ(buffer_rows(one).size(), 1u);
}

TEST(Clear, BlanksOnlyTheArea) {
  Buffer buffer(Rect{0, 0, 6, 3});
  buffer.fill(buffer.area(), "x", kMuted);
  render_clear(Rect{1, 1, 4, 1}, buffer);
  EXPECT_EQ(buffer_rows(buffer), (Rows{"xxxxxx", "x    x", "xxxxxx"}));
  // Clearing resets the style along with the text; column 5 lies just right of the area and keeps
  // both.
  EXPECT_EQ(buffer.cell(2, 1).style, Style{});
  EXPECT_EQ(buffer.cell(5, 1).style, kMuted);
}

}  // namespace
}  // namespace glimra::term
