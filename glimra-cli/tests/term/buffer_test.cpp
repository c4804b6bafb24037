/*
 * Checks the grid of character cells that drawing code writes into: where text is cut, how wide
 * characters and grapheme clusters share cells, and how areas are clipped. Tests write through the
 * buffer's methods, then read back either single cells or the rows as text, in which a wide
 * character stands once for its two cells. A rule running through them is that a wide character is
 * present with both halves or not at all. The last two tests cover the helpers that print a buffer
 * and build one from rows.
 */
#include "term/buffer.h"

#include <gtest/gtest.h>

namespace glimra::term {
namespace {

using Rows = std::vector<std::string>;

const Style kYellow{NamedColor::Yellow, false};
const Style kBoldRgb{Color::rgb(0xF2, 0xA3, 0x3A), true};

TEST(Buffer, SetStringCutsAtTheRightEdge) {
  Buffer buffer(Rect{0, 0, 6, 2});
  // The result is the column after the last cell written: five letters fit from column 1, so it is
  // 6, and the sixth letter is dropped.
  EXPECT_EQ(buffer.set_string(1, 0, "glimra", kYellow), 6);
  // The last argument limits the text to three columns although six are free.
  EXPECT_EQ(buffer.set_string(0, 1, "abcdef", Style{}, 3), 3);
  EXPECT_EQ(buffer_rows(buffer), (Rows{" glimr", "abc   "})) << describe_buffer(buffer);
  EXPECT_EQ(buffer.cell(5, 0).style, kYellow);
  EXPECT_EQ(buffer.cell(0, 0).style, Style{});
  // Outside the rows nothing happens.
  buffer.set_string(0, 2, "x", Style{});
  buffer.set_string(9, 1, "x", Style{});
  EXPECT_EQ(buffer_rows(buffer), (Rows{" glimr", "abc   "}));
}

TEST(Buffer, WideCharactersTakeTwoCellsAndAreNeverCutInHalf) {
  Buffer buffer(Rect{0, 0, 4, 1});
  // ⌛ is two columns wide; the second one would straddle the edge.
  EXPECT_EQ(buffer.set_string(0, 0, "a\u231b\u231bb", Style{}), 3);
  EXPECT_EQ(buffer_rows(buffer), (Rows{"a\u231b "}));
  EXPECT_EQ(buffer.cell(1, 0).width, 2);
  EXPECT_TRUE(buffer.cell(2, 0).is_continuation());
  EXPECT_FALSE(buffer.cell(3, 0).is_continuation());

  // Overwriting either half of a wide character blanks the other half.
  const std::vector<std::pair<std::uint16_t, std::string_view>> writes{
      {2, "x"}, {2, "\u231b"}, {1, "y"}, {2, "z"}, {1, "\u231b"}, {2, "\u231b"}};
  // Each write starts from the row the one before it left. The first puts x on the right half, so
  // column 1 turns blank; the fourth puts z on the left half, so column 3 does; the last starts on
  // a right half and blanks column 1 again.
  const Rows expected{"a x ", "a \u231b", "ay\u231b", "ayz ", "a\u231b ", "a \u231b"};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    buffer.set_string(writes[i].first, 0, writes[i].second, Style{});
    EXPECT_EQ(buffer_rows(buffer)[0], expected[i]) << "write " << i;
    for (std::uint16_t x = 0; x < 4; ++x) {
      if (buffer.cell(x, 0).is_continuation()) {
        // A continuation cell is valid only directly behind a cell of width 2. Column 0 holds the
        // a throughout, so x - 1 stays inside the row.
        EXPECT_EQ(buffer.cell(x - 1, 0).width, 2) << "write " << i << " column " << x;
      }
    }
  }
}

TEST(Buffer, CharactersAreGraphemeClusters) {
  Buffer buffer(Rect{0, 0, 8, 1});
  // e with a combining acute, a control character, bytes that are not UTF-8, a flag.
  buffer.set_string(0, 0,
                    "e\u0301\x1b[31m\xFF\xC3"
                    "a\U0001F1F8\U0001F1EA",
                    Style{});
  EXPECT_EQ(buffer.cell(0, 0).symbol.view(), "e\u0301");
  // The escape character is dropped but the printable rest of its sequence stays, and each bad
  // byte becomes one replacement character. That fills all eight columns, so the flag no longer
  // fits.
  EXPECT_EQ(buffer_rows(buffer), (Rows{"e\u0301[31m\uFFFD\uFFFDa"}));
  buffer.set_string(0, 0, "\U0001F1F8\U0001F1EAok", Style{});
  EXPECT_EQ(buffer.cell(0, 0).symbol.view(), "\U0001F1F8\U0001F1EA");
  EXPECT_EQ(buffer.cell(0, 0).width, 1);
  // A combining mark with nothing before it has no cell of its own.
  buffer.set_string(0, 0, "\u0301x", Style{});
  EXPECT_EQ(buffer.cell(0, 0).symbol.view(), "x");
}

TEST(Buffer, OverlongClustersKeepTheirBase) {
  // A base letter with eight combining marks: 1 + 8 * 2 bytes, more than a cell holds inline.
  std::string marks = "a";
  for (int i = 0; i < 8; ++i) marks += "\u0301";
  Buffer buffer(Rect{0, 0, 3, 1});
  buffer.set_string(0, 0, marks + "b", Style{});
  // The view points into the cell, so it is valid only while the buffer lives and the cell is not
  // overwritten.
  const std::string_view kept = buffer.cell(0, 0).symbol.view();
  EXPECT_EQ(kept.substr(0, 1), "a");
  EXPECT_LE(kept.size(), Symbol::kCapacity);
  // The base is one byte and each mark two, so whole marks always give an odd size; an even one
  // would mean a mark cut in half.
  EXPECT_EQ(kept.size() % 2, 1u);  // whole code points only
  // The marks that did not fit are dropped and do not spill into the next cell.
  EXPECT_EQ(buffer.cell(1, 0).symbol.view(), "b");
}

TEST(Buffer, FillStyleAndClearStayInsideTheArea) {
  // The area does not start at zero, and the coordinates below are absolute: columns 2 to 5 and
  // rows 1 to 3.
  Buffer buffer(Rect{2, 1, 4, 3});
  // Only columns 2 and 3 of rows 1 and 2 lie in both areas, which gives two marks on each of the
  // first two rows.
  buffer.fill(Rect{0, 0, 4, 3}, "#", kYellow);
  // Changes styles and leaves the symbols alone; the part beyond the buffer is ignored.
  buffer.set_style(Rect{4, 2, 10, 10}, kBoldRgb);
  EXPECT_EQ(buffer_rows(buffer), (Rows{"##  ", "##  ", "    "}));
  EXPECT_EQ(buffer.cell(5, 3).style, kBoldRgb);
  EXPECT_EQ(buffer.cell(3, 1).style, kYellow);
  buffer.fill(Rect{2, 3, 4, 1}, "\u231b", Style{});
  EXPECT_EQ(buffer_rows(buffer)[2], "\u231b\u231b");
  // Column 3 is the right half of the first wide character, so clearing it blanks column 2 as
  // well, outside the given area.
  buffer.clear(Rect{3, 3, 1, 1});
  EXPECT_EQ(buffer_rows(buffer)[2], "  \u231b");
  buffer.clear(Rect{0, 0, 100, 100});
  // Equality covers styles as well as symbols, so clearing must reset both.
  EXPECT_EQ(buffer, Buffer(Rect{2, 1, 4, 3}));
}

TEST(Buffer, PrinterShowsRowsThenStyleRuns) {
  Buffer buffer(Rect{0, 0, 6, 2});
  buffer.set_string(0, 0, "ab", kYellow);
  buffer.set_string(2, 1, "\u231b", kBoldRgb);
  // The end column of a run is not part of it, a wide character counts as two columns, and cells
  // in the default style are not listed.
  EXPECT_EQ(describe_buffer(buffer),
            "6x2 buffer at (0, 0)\n"
            "\"ab    \"\n"
            "\"  \u231b  \"\n"
            "styles:\n"
            "  row 0, columns 0..2: yellow\n"
            "  row 1, columns 2..4: #F2A33A bold\n");
}

TEST(Buffer, FromRows) {
  // The widest row sets the width, counted in columns: 2 + 1 + 1 = 4. Shorter rows are filled with
  // blanks.
  const Buffer buffer = buffer_from_rows({"ab", "\u231bcd", ""});
  EXPECT_EQ(buffer.area(), (Rect{0, 0, 4, 3}));
  EXPECT_EQ(buffer_rows(buffer), (Rows{"ab  ", "\u231bcd", "    "}));
}

}  // namespace
}  // namespace glimra::term
