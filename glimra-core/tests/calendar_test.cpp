#include "glimra/calendar.h"

#include <gtest/gtest.h>

#include "zoned_test_support.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::at;
using testing::ymd;
using testing::zone;

struct ResolveCase {
  const char* zone;
  date::year_month_day day;
  std::chrono::minutes time_of_day;
  std::string_view instant;
};

TEST(ResolveWallTime, MovesOutOfGapsAndTakesTheFirstOfRepeatedTimes) {
  const ResolveCase cases[] = {
      {"Europe/Berlin", ymd(2025, 3, 30), 1h + 59min, "2025-03-30T01:59:00+01:00"},
      // 02:00 to 02:59 do not exist: the first minute after the gap does.
      {"Europe/Berlin", ymd(2025, 3, 30), 2h + 30min, "2025-03-30T03:00:00+02:00"},
      {"Europe/Berlin", ymd(2025, 10, 26), 2h + 30min, "2025-10-26T02:30:00+02:00"},
      {"Europe/Berlin", ymd(2025, 10, 26), 3h, "2025-10-26T03:00:00+01:00"},
      {"America/New_York", ymd(2025, 3, 9), 2h + 15min, "2025-03-09T03:00:00-04:00"},
      {"America/New_York", ymd(2025, 11, 2), 1h + 15min, "2025-11-02T01:15:00-04:00"},
      // Lord Howe moves its clocks by half an hour.
      {"Australia/Lord_Howe", ymd(2024, 10, 6), 2h + 10min, "2024-10-06T02:30:00+11:00"},
      {"Australia/Lord_Howe", ymd(2024, 4, 7), 1h + 40min, "2024-04-07T01:40:00+11:00"},
      {"Australia/Lord_Howe", ymd(2024, 4, 7), 2h, "2024-04-07T02:00:00+10:30"},
      {"Asia/Tokyo", ymd(2025, 1, 1), 0min, "2025-01-01T00:00:00+09:00"},
      {"Asia/Tokyo", ymd(2025, 1, 1), 1439min, "2025-01-01T23:59:00+09:00"},
      // Samoa skipped 2011-12-30 whole. At 23:59 the walk reaches the next day; from midnight all
      // 181 lookups fail, and the wall time 181 minutes on is read as UTC.
      {"Pacific/Apia", ymd(2011, 12, 30), 1439min, "2011-12-31T00:00:00+14:00"},
      {"Pacific/Apia", ymd(2011, 12, 30), 0min, "2011-12-29T17:01:00-10:00"},
      {"Pacific/Apia", ymd(2011, 12, 30), 12h, "2011-12-31T05:01:00+14:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_rfc3339(resolve_wall_time(c.day, c.time_of_day, zone(c.zone))), c.instant)
        << c.zone << " " << c.day << " " << c.time_of_day.count();
  }
}

TEST(ResolveWallTimeDeathTest, RefusesATimeOfDayPastMidnight) {
  EXPECT_DEATH(resolve_wall_time(ymd(2025, 1, 1), 1440min, zone("Etc/UTC")), "validated wall time");
}

TEST(ElapsedFraction, CountsWholeMillisecondsAndStaysBetweenZeroAndOne) {
  const Instant start{date::sys_days{ymd(2025, 1, 1)}};
  const auto ms = [&](auto offset) {
    return date::floor<std::chrono::milliseconds>(start + offset);
  };
  const MillisInstant from = ms(0ms);
  const struct {
    Instant t;
    MillisInstant end;
    double fraction;
  } cases[] = {
      {start + 500ms, ms(1000ms), 0.5},
      {start + 500ms + 999999ns, ms(1000ms), 0.5},  // the sub-millisecond part is dropped
      {start - 1ms, ms(1000ms), 0.0},
      {start + 2s, ms(1000ms), 1.0},
      {start + 1ms, ms(1ms), 1.0},
      {start + 1ms, ms(0ms), 0.0},   // empty interval
      {start + 1ms, ms(-5ms), 0.0},  // reversed interval
      {start + 250us, ms(1ms), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(elapsed_fraction(c.t, from, c.end), c.fraction);
  }
}

TEST(ElapsedFraction, ReachesBoundsCenturiesAway) {
  const MillisInstant from{date::sys_days{ymd(1600, 1, 1)}};
  const MillisInstant to{date::sys_days{ymd(2400, 1, 1)}};
  const Instant middle{date::sys_days{ymd(2000, 1, 1)}};
  EXPECT_DOUBLE_EQ(elapsed_fraction(middle, from, to), 0.5);
}

TEST(ClampedDate, LowersTheDayToTheMonthsLast) {
  EXPECT_EQ(clamped_date(date::year{2025}, date::April, date::day{31}), ymd(2025, 4, 30));
  EXPECT_EQ(clamped_date(date::year{2023}, date::February, date::day{29}), ymd(2023, 2, 28));
  EXPECT_EQ(clamped_date(date::year{2024}, date::February, date::day{29}), ymd(2024, 2, 29));
  EXPECT_EQ(clamped_date(date::year{2100}, date::February, date::day{31}), ymd(2100, 2, 28));
  EXPECT_EQ(clamped_date(date::year{2025}, date::January, date::day{1}), ymd(2025, 1, 1));
}

TEST(ClampedDateDeathTest, RefusesDayZero) {
  EXPECT_DEATH(clamped_date(date::year{2025}, date::January, date::day{0}),
               "month has at least one day");
}

TEST(AddMonths, KeepsTheDayWhereTheMonthAllows) {
  const struct {
    date::year_month_day from;
    int months;
    date::year_month_day to;
  } cases[] = {
      {ymd(2025, 1, 31), 1, ymd(2025, 2, 28)},  {ymd(2024, 1, 31), 1, ymd(2024, 2, 29)},
      {ymd(2025, 3, 31), -1, ymd(2025, 2, 28)}, {ymd(2025, 11, 15), 3, ymd(2026, 2, 15)},
      {ymd(2025, 1, 1), -1, ymd(2024, 12, 1)},  {ymd(2025, 1, 1), -13, ymd(2023, 12, 1)},
      {ymd(2025, 5, 31), 12, ymd(2026, 5, 31)}, {ymd(0, 1, 10), -1, ymd(-1, 12, 10)},
      {ymd(2025, 8, 31), 0, ymd(2025, 8, 31)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(add_months(c.from, c.months), c.to) << c.from << " " << c.months;
  }
}

struct WakingCase {
  const char* now;
  std::chrono::minutes start;
  std::chrono::minutes end;
  const char* day_start;
  const char* day_end;
};

TEST(WakingDay, FollowsTheWallClockAcrossMidnight) {
  const WakingCase cases[] = {
      {"2025-06-10T06:00:00+09:00", 8h, 23h, "2025-06-10T08:00:00+09:00",
       "2025-06-10T23:00:00+09:00"},
      {"2025-06-10T23:30:00+09:00", 8h, 23h, "2025-06-10T08:00:00+09:00",
       "2025-06-10T23:00:00+09:00"},
      // A day from 07:00 to 01:00: the small hours belong to the day that has ended.
      {"2025-06-10T00:30:00+09:00", 7h, 1h, "2025-06-09T07:00:00+09:00",
       "2025-06-10T01:00:00+09:00"},
      {"2025-06-10T03:00:00+09:00", 7h, 1h, "2025-06-09T07:00:00+09:00",
       "2025-06-10T01:00:00+09:00"},
      {"2025-06-10T07:00:00+09:00", 7h, 1h, "2025-06-10T07:00:00+09:00",
       "2025-06-11T01:00:00+09:00"},
      // Equal bounds: 24 wall-clock hours from the most recent 06:00.
      {"2025-06-10T05:59:59.999+09:00", 6h, 6h, "2025-06-09T06:00:00+09:00",
       "2025-06-10T06:00:00+09:00"},
      {"2025-06-10T06:00:00+09:00", 6h, 6h, "2025-06-10T06:00:00+09:00",
       "2025-06-11T06:00:00+09:00"},
      {"2025-01-01T00:10:00+09:00", 0h, 0h, "2025-01-01T00:00:00+09:00",
       "2025-01-02T00:00:00+09:00"},
      {"2025-01-01T00:10:00+09:00", 8h, 2h, "2024-12-31T08:00:00+09:00",
       "2025-01-01T02:00:00+09:00"},
  };
  for (const auto& c : cases) {
    const LocalInterval day = waking_day(at("Asia/Tokyo", c.now), c.start, c.end);
    EXPECT_EQ(format_rfc3339(day.start), c.day_start) << c.now;
    EXPECT_EQ(format_rfc3339(day.end), c.day_end) << c.now;
  }
}

TEST(WakingDay, HasRealLengthsOnTheDaysTheClocksChange) {
  const auto hours_long = [](const char* now) {
    const LocalInterval day = waking_day(at("Europe/Berlin", now), 0h, 0h);
    return std::chrono::duration_cast<std::chrono::hours>(day.end.get_sys_time() -
                                                          day.start.get_sys_time())
        .count();
  };
  EXPECT_EQ(hours_long("2025-03-30T12:00:00+02:00"), 23);
  EXPECT_EQ(hours_long("2025-10-26T12:00:00+01:00"), 25);
  EXPECT_EQ(hours_long("2025-06-01T12:00:00+02:00"), 24);
}

}  // namespace
}  // namespace glimra
