/*
 * Checks the arithmetic behind waiting on the wall clock, on fixed values and without reading a
 * real clock. One half converts a moment to the count of 100 ns ticks since 1601 that Windows uses
 * for absolute times. The other half compares two pairs of readings, wall time and time awake, and
 * decides whether the wall clock was moved or the machine slept between them.
 */
#include "system/windows_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using Moment = std::chrono::system_clock::time_point;

constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;  // 1970 in 100 ns since 1601

// Rounding up keeps a due time from falling before its moment: 301 ns is 3.01 ticks and becomes 4,
// where cutting off would give 3 and wake a little early. One nanosecond before 1970 rounds up to
// the epoch itself.
TEST(WindowsClock, DueTimeCountsHundredsOfNanosecondsSince1601RoundedUp) {
  struct Case {
    const char* name;
    Moment moment;
    std::int64_t due;
  };
  const Case cases[] = {
      {.name = "the Unix epoch", .moment = Moment{}, .due = kUnixEpoch},
      {.name = "2026-12-15 05:00 UTC",
       .moment = Moment{seconds{1'797'310'800}},
       .due = kUnixEpoch + 17'973'108'000'000'000},
      {.name = "on a tick", .moment = Moment{nanoseconds{300}}, .due = kUnixEpoch + 3},
      {.name = "just past a tick", .moment = Moment{nanoseconds{301}}, .due = kUnixEpoch + 4},
      {.name = "just before the epoch", .moment = Moment{nanoseconds{-1}}, .due = kUnixEpoch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_due_time(c.moment), c.due) << c.name;
  }
  // The clock's whole range (1677 to 2262) fits.
  EXPECT_GT(windows_due_time(Moment::min()), 0);
  // The latest moment is about 9.2e16 ticks after 1970, so the sum with the epoch stays far below
  // the 64-bit limit. An overflow would show as a value below the epoch.
  EXPECT_GT(windows_due_time(Moment::max()), kUnixEpoch);
}

TEST(WindowsClock, AJumpIsTheWallClockOutrunningOrFallingBehindTheTimeAwake) {
  struct Case {
    const char* name;
    nanoseconds wall;   // how far the wall clock moved
    nanoseconds awake;  // how long the machine was awake meanwhile
    bool jumped;
  };
  // What counts is wall minus awake, in either direction, and the tolerance grows with the time
  // awake. Two seconds apart after one second is a jump and half a second is not; after a day, 60
  // seconds still passes as slewing but 300 seconds does not.
  const Case cases[] = {
      {.name = "a minute of both", .wall = seconds{60}, .awake = seconds{60}, .jumped = false},
      {.name = "a resume after ten minutes asleep",
       .wall = seconds{601},
       .awake = seconds{1},
       .jumped = true},
      {.name = "set back an hour",
       .wall = -hours{1} + seconds{1},
       .awake = seconds{1},
       .jumped = true},
      {.name = "set forward two seconds", .wall = seconds{3}, .awake = seconds{1}, .jumped = true},
      {.name = "half a second of drift",
       .wall = milliseconds{1500},
       .awake = seconds{1},
       .jumped = false},
      {.name = "a slewing clock a minute ahead after a day",
       .wall = hours{24} + seconds{60},
       .awake = hours{24},
       .jumped = false},
      {.name = "a clock set five minutes ahead during a day",
       .wall = hours{24} + seconds{300},
       .awake = hours{24},
       .jumped = true},
  };
  const ClockReadings before{.wall = Moment{hours{500'000}}, .awake = hours{3}};
  for (const Case& c : cases) {
    // Both clocks advance from the same starting pair, so the starting values cancel out and only
    // the case's two distances decide.
    const ClockReadings after{.wall = before.wall + c.wall, .awake = before.awake + c.awake};
    EXPECT_EQ(wall_clock_jumped(before, after), c.jumped) << c.name;
  }
}

}  // namespace
}  // namespace glimra
