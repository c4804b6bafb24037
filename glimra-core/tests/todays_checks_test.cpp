/*
 * Checks which logged checks count as today's for a given zoned now, and in what order they come
 * back. Timestamps are seconds since the epoch held in doubles, so the cases gather around local
 * midnight, equal times and values that are not usable times. The results point back into the
 * caller's vector, and several tests compare those addresses to tell equal timestamps apart.
 */
#include "glimra/todays_checks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "zoned_test_support.h"

namespace glimra {
namespace {

using glimra::testing::at;

constexpr std::string_view kZone = "Europe/Berlin";
constexpr std::string_view kNow = "2025-06-02T11:48:00+02:00";

InteractionCheck check_at(double timestamp, std::string source = "tui") {
  return {timestamp, std::move(source), std::nullopt, {}};
}

std::vector<double> timestamps(const std::vector<TodayCheck>& checks) {
  std::vector<double> result;
  for (const TodayCheck& today : checks) result.push_back(today.check->timestamp);
  return result;
}

TEST(TodaysChecks, LocalDateOfTheTruncatedMillisecond) {
  // Midnight in Berlin on June 2 is 22:00 UTC on June 1.
  const double midnight = 1748815200.0;
  // The rows are out of order on purpose. Rounding 23:59:59.9996 to the nearest millisecond would
  // give midnight and wrongly move that check into today; the infinite and huge values must simply
  // drop out.
  const std::vector<InteractionCheck> checks{
      check_at(midnight + 86400.0),    // tomorrow's midnight
      check_at(midnight - 0.0004),     // 23:59:59.9996, truncated to .999: yesterday
      check_at(midnight + 86399.999),  // the last millisecond of today
      check_at(midnight),
      check_at(std::numeric_limits<double>::infinity()),
      check_at(std::numeric_limits<double>::quiet_NaN()),
      check_at(-1e300),
  };
  EXPECT_EQ(timestamps(todays_checks(checks, at(kZone, kNow), NotANumber::LeftOut)),
            (std::vector<double>{midnight, midnight + 86399.999}));
  // The same instants read in another zone fall on other dates.
  const ZonedTime tokyo{glimra::testing::zone("Asia/Tokyo"), at(kZone, kNow).get_sys_time()};
  // June 2 in Tokyo runs from 15:00 UTC on June 1 to 15:00 UTC on June 2. It takes in the moment
  // before Berlin's midnight but not Berlin's last millisecond, which is already June 3 there.
  EXPECT_EQ(timestamps(todays_checks(checks, tokyo, NotANumber::LeftOut)),
            (std::vector<double>{midnight - 0.0004, midnight}));
}

TEST(TodaysChecks, OldestFirstAndEqualTimesInLogOrder) {
  const double nine = 1748847600.0;  // 09:00 in Berlin
  const std::vector<InteractionCheck> checks{check_at(nine + 60, "week"), check_at(nine, "day"),
                                             check_at(nine + 60, "year")};
  const std::vector<TodayCheck> today = todays_checks(checks, at(kZone, kNow), NotANumber::LeftOut);
  ASSERT_EQ(today.size(), 3u);
  // Comparing addresses shows that the entries refer to the given checks, so that vector must
  // outlive the result. The two checks at 09:01 keep their order in the log.
  EXPECT_EQ(today[0].check, &checks[1]);
  EXPECT_EQ(today[1].check, &checks[0]);
  EXPECT_EQ(today[2].check, &checks[2]);
  EXPECT_EQ(today[0].local.get_local_time(),
            date::local_days{date::June / 2 / 2025} + std::chrono::hours{9});
}

TEST(TodaysChecks, NotANumberIsLeftOutOrTheEpoch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 43200 seconds is noon UTC on the first day of 1970, the same date that not-a-number gets when
  // it counts as the epoch.
  const std::vector<InteractionCheck> checks{check_at(nan), check_at(43200.0)};
  const ZonedTime epoch_day = at("UTC", "1970-01-01T18:00:00Z");
  EXPECT_EQ(todays_checks(checks, epoch_day, NotANumber::LeftOut).size(), 1u);
  const auto counted = todays_checks(checks, epoch_day, NotANumber::Epoch);
  ASSERT_EQ(counted.size(), 2u);
  // Sorted by the timestamp itself, where not-a-number comes after every number.
  EXPECT_EQ(counted[1].check, &checks[0]);
  // The local time is the epoch although the entry sorts after noon, so the list is not strictly
  // ordered by local time here.
  EXPECT_EQ(counted[1].local.get_sys_time(), MillisInstant{});
}

}  // namespace
}  // namespace glimra
