#include "glimra/todays_checks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdint>

namespace glimra {
namespace {

using std::chrono::milliseconds;

// An instant falls on the same local date as `now` only within a day of it, plus whatever the
// zone's offset changes in between (at most a day, when a zone jumps across the date line).
// Checking this window first keeps the zone look-ups to the few recent check-ins of a long log,
// and keeps timestamps that are not numbers or lie far outside the calendar (other programs
// write the log too) away from the conversions.
constexpr double kWindowMilliseconds = 3.0 * 86'400'000.0;

date::local_days local_date(const ZonedMillis& time) {
  return date::floor<date::days>(time.get_local_time());
}

}  // namespace

std::vector<TodayCheck> todays_checks(std::span<const InteractionCheck> checks,
                                      const ZonedTime& now, NotANumber not_a_number) {
  const TimeZone* zone = now.get_time_zone();
  const date::local_days today = date::floor<date::days>(now.get_local_time());
  const auto now_ms =
      static_cast<double>(date::floor<milliseconds>(now.get_sys_time()).time_since_epoch().count());

  std::vector<TodayCheck> today_checks;
  for (const InteractionCheck& check : checks) {
    double ms = std::trunc(check.timestamp * 1000.0);
    if (std::isnan(ms) && not_a_number == NotANumber::Epoch) ms = 0.0;
    if (!(std::abs(ms - now_ms) <= kWindowMilliseconds)) continue;
    const ZonedMillis local{zone, MillisInstant{milliseconds{static_cast<std::int64_t>(ms)}}};
    if (local_date(local) == today) today_checks.push_back({&check, local});
  }
  std::ranges::stable_sort(today_checks, [](const TodayCheck& a, const TodayCheck& b) {
    return std::strong_order(a.check->timestamp, b.check->timestamp) < 0;
  });
  return today_checks;
}

}  // namespace glimra
