#include "glimra/duration_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace glimra {
namespace {

struct Case {
  double seconds;
  std::string_view text;
};

TEST(FormatDuration, WritesEachRangeAndItsBoundaries) {
  const Case cases[] = {
      // Seconds, halves away from zero.
      {0.0, "0 sec"},
      {0.4, "0 sec"},
      {0.5, "1 sec"},
      {2.5, "3 sec"},
      {45.0, "45 sec"},
      {59.5, "60 sec"},
      {119.4, "119 sec"},
      {119.6, "120 sec"},
      {std::nextafter(120.0, 0.0), "120 sec"},
      // Minutes with one decimal, correctly rounded.
      {120.0, "2.0 min"},
      {150.0, "2.5 min"},
      {123.0, "2.0 min"},  // 2.05 is stored just below the tie
      {3597.0, "60.0 min"},
      {std::nextafter(3600.0, 0.0), "60.0 min"},
      // Hours and minutes; 120.5 minutes become 121.
      {3600.0, "1h"},
      {3900.0, "1h 5m"},
      {3929.0, "1h 5m"},
      {3930.0, "1h 6m"},
      {7200.0, "2h"},
      {7230.0, "2h 1m"},
      {7229.9, "2h"},
      {172799.0, "48h"},
      // Days with one decimal.
      {172800.0, "2.0 days"},
      {216000.0, "2.5 days"},
      {std::nextafter(5184000.0, 0.0), "60.0 days"},
      // Months of 30.436875 days and the rest in days.
      {5184000.0, "1mo 30d"},
      {2.0 * 30.436875 * 86400.0 + 5.0 * 86400.0, "2mo 5d"},
      {2.0 * 30.436875 * 86400.0, "2mo 0d"},
      {std::nextafter(63115200.0, 0.0), "24mo 0d"},  // 730.5 days hold 24 months of 30.436875
      {730.48 * 86400.0, "23mo 30d"},
      // Years and months of the Gregorian year.
      {63115200.0, "2y 0mo"},
      {2.25 * 31556952.0, "2y 3mo"},
      {31556952.0 * 100.0, "100y 0mo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_duration(c.seconds), c.text) << fmt::format("{}", c.seconds);
  }
}

TEST(FormatDuration, CountsNegativeAndNonNumbersAsZero) {
  EXPECT_EQ(format_duration(-1.0), "0 sec");
  EXPECT_EQ(format_duration(-1e9), "0 sec");
  EXPECT_EQ(format_duration(-0.0), "0 sec");
  EXPECT_EQ(format_duration(std::numeric_limits<double>::quiet_NaN()), "0 sec");
  EXPECT_EQ(format_duration(-std::numeric_limits<double>::infinity()), "0 sec");
}

TEST(FormatDuration, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(format_duration(std::numeric_limits<double>::infinity()), "768614336404564650y 7mo");
  EXPECT_EQ(format_duration(1e300), "768614336404564650y 7mo");
}

}  // namespace
}  // namespace glimra
