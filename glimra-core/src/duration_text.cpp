#include "glimra/duration_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace glimra {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kDaysPerMonth = 30.436875;     // a Gregorian year of 365.2425 days / 12
constexpr double kSecondsPerYear = 31556952.0;  // 365.2425 days

// Whole months for the longest range. The input has no upper bound (an infinite value passes
// the "not a number" test), and converting a double beyond the integer's range is undefined, so
// the count saturates.
std::int64_t whole_months(double seconds) {
  const double months = std::round(seconds / kSecondsPerYear * 12.0);
  constexpr double two_to_63 = 9223372036854775808.0;
  if (months >= two_to_63) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(months);
}

std::string months_and_days(double seconds) {
  const double days = seconds / kSecondsPerDay;
  const double months = std::floor(days / kDaysPerMonth);
  const double rest = days - months * kDaysPerMonth;
  return fmt::format("{:.0f}mo {:.0f}d", months, rest);
}

std::string hours_and_minutes(double seconds) {
  const auto total = static_cast<std::int64_t>(std::round(seconds / 60.0));
  const std::int64_t hours = total / 60;
  const std::int64_t minutes = total % 60;
  if (minutes == 0) return fmt::format("{}h", hours);
  return fmt::format("{}h {}m", hours, minutes);
}

}  // namespace

std::string format_duration(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (seconds < 120.0) return fmt::format("{} sec", static_cast<int>(std::round(seconds)));
  if (seconds < 3600.0) return fmt::format("{:.1f} min", seconds / 60.0);
  if (seconds < 172800.0) return hours_and_minutes(seconds);
  if (seconds < 5184000.0) return fmt::format("{:.1f} days", seconds / kSecondsPerDay);
  if (seconds < 63115200.0) return months_and_days(seconds);
  const std::int64_t months = whole_months(seconds);
  return fmt::format("{}y {}mo", months / 12, months % 12);
}

}  // namespace glimra
