/*
 * Checks the rectangle arithmetic and the vertical layout built on it, with 16-bit coordinates
 * that stop at 65535 instead of wrapping.
 */
#include "term/rect.h"

#include <gtest/gtest.h>

#include "term/layout.h"

namespace glimra::term {
namespace {

TEST(Rect, EdgesAreExclusiveAndSaturate) {
  const Rect area{2, 3, 4, 5};
  EXPECT_EQ(area.right(), 6);
  EXPECT_EQ(area.bottom(), 8);
  EXPECT_TRUE(area.contains(5, 7));
  EXPECT_FALSE(area.contains(6, 7));
  EXPECT_FALSE(area.contains(5, 8));
  const Rect far{65530, 65530, 100, 100};
  EXPECT_EQ(far.right(), 65535);
  EXPECT_EQ(far.bottom(), 65535);
  EXPECT_EQ(far.area(), 10000u);  // 32 bits: no wrap-around
}

TEST(Rect, Intersection) {
  EXPECT_EQ(intersection(Rect{0, 0, 10, 10}, Rect{5, 2, 10, 3}), (Rect{5, 2, 5, 3}));
  // Rectangles that do not meet give size 0 at the larger of the two origins.
  EXPECT_EQ(intersection(Rect{0, 0, 4, 4}, Rect{6, 6, 2, 2}), (Rect{6, 6, 0, 0}));
  EXPECT_TRUE(intersection(Rect{0, 0, 4, 4}, Rect{4, 0, 4, 4}).empty());
  // The right edge saturates at 65535, so the width is 65535 - 65530 = 5.
  EXPECT_EQ(intersection(Rect{65530, 0, 100, 1}, Rect{0, 0, 65535, 1}), (Rect{65530, 0, 5, 1}));
}

TEST(Rect, InnerMarginClampsToEmpty) {
  EXPECT_EQ(inner(Rect{0, 0, 10, 6}, 1), (Rect{1, 1, 8, 4}));
  // The margin is taken from both sides: 10 - 6 leaves 4 columns and 6 - 6 no rows.
  EXPECT_EQ(inner(Rect{0, 0, 10, 6}, 3), (Rect{3, 3, 4, 0}));
  EXPECT_EQ(inner(Rect{4, 4, 3, 3}, 2), (Rect{6, 6, 0, 0}));
  EXPECT_TRUE(inner(Rect{}, 1).empty());
  EXPECT_EQ(inner(Rect{65534, 65534, 1, 1}, 5), (Rect{65535, 65535, 0, 0}));
}

using C = Constraint;

struct SplitCase {
  std::uint16_t height;
  std::vector<Constraint> constraints;
  std::vector<std::uint16_t> heights;
};

// Minimums are served first, then lengths in order: height 4 gives 1 to the minimum and 3 to the
// header, and nothing is left for the footer. Spare rows go to the fills, or to a minimum if there
// are none. For weights 1 and 2 over 8 rows, the shares are 2 and 5, and the row left over makes
// the first 3.
TEST(Layout, SplitVertical) {
  const std::vector<SplitCase> cases{
      // The settings screen: header, list taking the rest, footer.
      {20, {C::length(3), C::min(1), C::length(2)}, {3, 15, 2}},
      {6, {C::length(3), C::min(1), C::length(2)}, {3, 1, 2}},
      {4, {C::length(3), C::min(1), C::length(2)}, {3, 1, 0}},
      {1, {C::length(3), C::min(1), C::length(2)}, {0, 1, 0}},
      {0, {C::length(3), C::min(1), C::length(2)}, {0, 0, 0}},
      // Fill parts share the rest by weight, the remainder going to the first.
      {10, {C::fill(1), C::length(2), C::fill(2)}, {3, 2, 5}},
      {11, {C::fill(1), C::fill(1)}, {6, 5}},
      {10, {C::min(2), C::fill(1)}, {2, 8}},
      // Nothing grows: the rows below stay unused.
      {10, {C::length(3), C::length(2)}, {3, 2}},
      {10, {}, {}},
  };
  for (const SplitCase& c : cases) {
    // An origin other than zero shows that the parts are placed inside the area.
    const Rect area{5, 7, 30, c.height};
    const std::vector<Rect> parts = split_vertical(area, c.constraints);
    ASSERT_EQ(parts.size(), c.heights.size()) << "height " << c.height;
    std::uint16_t top = area.y;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i], (Rect{5, top, 30, c.heights[i]}))
          << "height " << c.height << " part " << i;
      // Each part begins where the one before it ended, so parts of height 0 still have a defined
      // place.
      top = static_cast<std::uint16_t>(top + c.heights[i]);
    }
  }
}

}  // namespace
}  // namespace glimra::term
