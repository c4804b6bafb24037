/*
 * Reads the system clock, floored to nanoseconds, as a time in `zone`.
 */
#include "glimra/local_time.h"

namespace glimra {

ZonedTime local_now(const TimeZone* zone) {
  const Instant now = date::floor<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  return ZonedTime{zone, now};
}

}  // namespace glimra
