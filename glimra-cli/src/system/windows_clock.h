#pragma once

// The arithmetic of a wait on Windows, apart from the system so that it is tested everywhere: the
// due time of a waitable timer, and telling a clock step or a resume from ordinary time passing.

#include <chrono>
#include <cstdint>

namespace glimra {

// A waitable timer's absolute due time for `moment`: 100-nanosecond units since 1601 (UTC),
// rounded up so that the timer never fires before the moment.
std::int64_t windows_due_time(std::chrono::system_clock::time_point moment);

// The wall clock and a clock that neither steps nor counts time asleep (on Windows
// QueryUnbiasedInterruptTime), read together.
struct ClockReadings {
  std::chrono::system_clock::time_point wall;
  std::chrono::nanoseconds awake{};
};

// True when the wall clock moved between the two readings by more than the awake time did, or
// less, beyond what a slewing clock gathers (a second, and a thousandth of the time between):
// the clock was set, or the machine slept.
bool wall_clock_jumped(const ClockReadings& before, const ClockReadings& after);

}  // namespace glimra
