#include "term/renderer.h"

#include <gtest/gtest.h>

namespace glimra::term {
namespace {

const Style kYellow{NamedColor::Yellow, false};
const Style kBold{Color{}, true};
const Style kAccent{Color::rgb(0xF2, 0xA3, 0x3A), false};

Cell cell(std::string_view symbol, Style style = {}, std::uint8_t width = 1) {
  return Cell{Symbol(symbol), width, style};
}

TEST(Diff, ListsTheChangedCellsInRowOrder) {
  Buffer previous = buffer_from_rows({"abcd", "efgh"});
  Buffer next = previous;
  EXPECT_TRUE(diff_buffers(previous, next).changes.empty());

  next.set_string(3, 1, "H", Style{});
  next.set_string(1, 0, "b", kYellow);  // same character, new colour
  next.set_string(2, 0, "\u231b", Style{});
  const FrameDiff diff = diff_buffers(previous, next);
  EXPECT_FALSE(diff.clear);
  EXPECT_EQ(diff.area, previous.area());
  // The second column of the wide character is not listed: writing the first draws both.
  EXPECT_EQ(diff.changes,
            (std::vector<CellChange>{
                {1, 0, cell("b", kYellow)}, {2, 0, cell("\u231b", {}, 2)}, {3, 1, cell("H")}}));
}

TEST(Diff, AnotherSizeClearsAndChangesEverything) {
  const Buffer previous = buffer_from_rows({"ab"});
  const Buffer next = buffer_from_rows({"a\u231b", "  "});
  const FrameDiff diff = diff_buffers(previous, next);
  EXPECT_TRUE(diff.clear);
  EXPECT_EQ(diff.changes, (std::vector<CellChange>{{0, 0, cell("a")},
                                                   {1, 0, cell("\u231b", {}, 2)},
                                                   {0, 1, cell(" ")},
                                                   {1, 1, cell(" ")},
                                                   {2, 1, cell(" ")}}));
}

constexpr std::string_view kThumbsUpMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // two here, four in tmux
constexpr std::string_view kFlag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";  // one here, two in tmux

TEST(Diff, ClustersOfUncertainWidthRewriteTheRestOfTheirRow) {
  const Buffer previous = buffer_from_rows({"abcdef", "ghijkl"});
  Buffer next = previous;
  next.set_string(1, 0, kThumbsUpMedium, Style{});
  next.set_string(0, 1, kFlag, Style{});
  next.set_string(5, 1, "L", Style{});
  // The terminal may have drawn either cluster over the cells after it: they are written again
  // although they did not change here.
  EXPECT_EQ(diff_buffers(previous, next).changes,
            (std::vector<CellChange>{{1, 0, cell(kThumbsUpMedium, {}, 2)},
                                     {3, 0, cell("d")},
                                     {4, 0, cell("e")},
                                     {5, 0, cell("f")},
                                     {0, 1, cell(kFlag)},
                                     {1, 1, cell("h")},
                                     {2, 1, cell("i")},
                                     {3, 1, cell("j")},
                                     {4, 1, cell("k")},
                                     {5, 1, cell("L")}}));
  // Unchanged, they cost nothing; nor do single characters, wide or not.
  EXPECT_TRUE(diff_buffers(next, next).changes.empty());
  Buffer wide = previous;
  wide.set_string(1, 0, "\u231b", Style{});
  EXPECT_EQ(diff_buffers(previous, wide).changes.size(), 1u);
  EXPECT_FALSE(has_uncertain_width(cell("\u231b", {}, 2)));
  EXPECT_FALSE(has_uncertain_width(cell("a")));
  EXPECT_TRUE(has_uncertain_width(cell("e\xCC\x81")));
}

std::string encode(const FrameDiff& diff, ColorDepth depth, TerminalState& state) {
  std::string out;
  encode_diff(diff, depth, state, out);
  return out;
}

TEST(Encode, MovesOnlyWhenNeededAndChangesOnlyWhatDiffers) {
  Buffer previous(Rect{0, 0, 4, 3});
  Buffer next(Rect{0, 0, 4, 3});
  next.set_string(1, 0, "ab", kYellow);
  next.set_string(3, 0, "c", kYellow);
  next.set_string(0, 1, "d", kYellow);
  next.set_string(1, 1, "e", Style{NamedColor::Yellow, true});
  next.set_string(2, 2, "\u231b", kBold);
  TerminalState state;
  EXPECT_EQ(encode(diff_buffers(previous, next), ColorDepth::Ansi16, state),
            "\x1b[1;2H\x1b[22;33mabc"  // the attributes are unknown at first: both written
            "\x1b[2;1Hd"               // after the last column the cursor position is unknown
            "\x1b[1me"                 // only bold changes
            "\x1b[3;3H\x1b[39m\u231b");
  EXPECT_EQ(state.cursor, std::nullopt);
  EXPECT_EQ(state.bold, true);

  // The state carries over: the next frame starts from what the terminal shows.
  previous = next;
  next.set_string(1, 2, "x", kBold);
  next.set_string(0, 2, "w", kBold);
  EXPECT_EQ(encode(diff_buffers(previous, next), ColorDepth::Ansi16, state), "\x1b[3;1Hwx");
  EXPECT_EQ(state.cursor, (CursorPosition{2, 2}));
}

// Around a cluster of uncertain width the cursor is placed anew, and its columns are erased
// first in case the terminal draws it narrower than two.
TEST(Encode, ClustersOfUncertainWidthTrustNoCursor) {
  const Buffer previous(Rect{0, 0, 6, 1});
  Buffer next(Rect{0, 0, 6, 1});
  next.set_string(0, 0, kFlag, Style{});
  next.set_string(1, 0, kThumbsUpMedium, Style{});
  next.set_string(3, 0, "ab", Style{});
  TerminalState state;
  EXPECT_EQ(encode(diff_buffers(previous, next), ColorDepth::None, state),
            std::string("\x1b[1;1H\x1b[22m") + std::string(kFlag) + "\x1b[1;2H\x1b[2X" +
                std::string(kThumbsUpMedium) + "\x1b[1;4Hab ");
}

TEST(Encode, ColourDepths) {
  Buffer previous(Rect{0, 0, 3, 1});
  Buffer next(Rect{0, 0, 3, 1});
  next.set_string(0, 0, "a", kAccent);
  next.set_string(1, 0, "b", kYellow);
  next.set_string(2, 0, "c", kBold);
  const FrameDiff diff = diff_buffers(previous, next);
  const std::pair<ColorDepth, std::string> cases[] = {
      {ColorDepth::TrueColor, "\x1b[1;1H\x1b[22;38;2;242;163;58ma\x1b[33mb\x1b[1;39mc"},
      {ColorDepth::Xterm256, "\x1b[1;1H\x1b[22;38;5;215ma\x1b[33mb\x1b[1;39mc"},
      {ColorDepth::Ansi16, "\x1b[1;1H\x1b[22;33mab\x1b[1;39mc"},  // the accent comes down to 33
      {ColorDepth::None, "\x1b[1;1H\x1b[22mab\x1b[1mc"},
  };
  for (const auto& [depth, bytes] : cases) {
    TerminalState state;
    EXPECT_EQ(encode(diff, depth, state), bytes) << static_cast<int>(depth);
  }
  EXPECT_EQ(terminal_color(Color::rgb(0xF2, 0xA3, 0x3A), ColorDepth::None), TerminalColor{});
}

TEST(Renderer, WritesNothingWhenNothingChanged) {
  Renderer renderer(ColorDepth::TrueColor);
  const auto draw = [&](Rect area, std::string_view text) {
    Buffer& buffer = renderer.start_frame(area);
    buffer.set_string(0, 0, text, Style{});
    return std::string(renderer.finish_frame());
  };
  EXPECT_EQ(draw(Rect{0, 0, 3, 1}, "ab"), "\x1b[2J\x1b[1;1H\x1b[22;39mab ");
  EXPECT_EQ(draw(Rect{0, 0, 3, 1}, "ab"), "");
  EXPECT_EQ(draw(Rect{0, 0, 3, 1}, "ac"), "\x1b[1;2Hc");
  // A resize clears the screen and writes every cell.
  EXPECT_EQ(draw(Rect{0, 0, 2, 2}, "ac"), "\x1b[2J\x1b[1;1Hac\x1b[2;1H  ");
  EXPECT_EQ(draw(Rect{0, 0, 2, 2}, "ac"), "");
  renderer.invalidate();
  EXPECT_EQ(draw(Rect{0, 0, 2, 2}, "ac"), "\x1b[2J\x1b[1;1H\x1b[22;39mac\x1b[2;1H  ");
}

}  // namespace
}  // namespace glimra::term
