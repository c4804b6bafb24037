/*
 * Checks that text is measured, cut and padded by terminal columns, using literal strings whose
 * widths can be counted by hand.
 */
#include "term/text_columns.h"

#include <gtest/gtest.h>

#include <string_view>

namespace glimra::term {
namespace {

struct WidthCase {
  std::string_view text;
  std::size_t width;
};

TEST(TextColumns, CountsColumnsNotCodePoints) {
  const WidthCase cases[] = {
      {.text = "", .width = 0},
      {.text = "Standup", .width = 7},
      {.text = "会議の時間", .width = 10},
      {.text = "e\xCC\x81t\xC3\xA9", .width = 3},  // a combining accent takes no column
      {.text = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", .width = 2},  // one ZWJ emoji
  };
  for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;
}

TEST(TextColumns, TakesWholeClustersThatFit) {
  // Each character takes two columns, so a limit of 5 leaves one over after 会議, too few for the
  // third.
  EXPECT_EQ(take_columns("会議の時間", 5), "会議");
  EXPECT_EQ(take_columns("会議の時間", 6), "会議の");
  EXPECT_EQ(take_columns("abc", 10), "abc");
  EXPECT_EQ(take_columns("e\xCC\x81xyz", 1), "e\xCC\x81");
  EXPECT_EQ(take_columns("会", 1), "");
}

TEST(TextColumns, PadsToColumns) {
  // 会議 is 4 columns wide, so 2 blanks reach 6; text already too wide comes back uncut.
  EXPECT_EQ(pad_to_columns("会議", 6), "会議  ");
  EXPECT_EQ(pad_to_columns("abcdef", 3), "abcdef");
}

}  // namespace
}  // namespace glimra::term
