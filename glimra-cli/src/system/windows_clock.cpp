/*
 * Converts a wall-clock moment to timer ticks, and compares how far two clocks moved between a
 * pair of readings, in whole-number arithmetic that keeps no state.
 */
#include "system/windows_clock.h"

namespace glimra {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// 1601-01-01 to 1970-01-01 in 100-nanosecond units.
constexpr std::int64_t kUnixEpochInTicks = 116'444'736'000'000'000LL;

}  // namespace

std::int64_t windows_due_time(std::chrono::system_clock::time_point moment) {
  return std::chrono::ceil<Ticks>(moment.time_since_epoch()).count() + kUnixEpochInTicks;
}

bool wall_clock_jumped(const ClockReadings& before, const ClockReadings& after) {
  const std::chrono::nanoseconds awake = after.awake - before.awake;
  const std::chrono::nanoseconds wall = after.wall - before.wall;
  // After ten minutes awake the tolerance is 1 + 0.6 = 1.6 seconds, in either direction.
  const std::chrono::nanoseconds tolerance = std::chrono::seconds{1} + awake / 1000;
  return wall - awake > tolerance || awake - wall > tolerance;
}

}  // namespace glimra
