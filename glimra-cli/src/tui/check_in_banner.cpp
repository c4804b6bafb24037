#include "tui/check_in_banner.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "duration_text.h"
#include "glimra/calendar.h"
#include "tui/main_view_lines.h"

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

constexpr int kMinutesPerDay = 1440;

// An instant falls on the same local date as `now` only within a day of it, plus whatever the
// zone's offset changes in between (at most a day, when a zone jumps across the date line).
// Checking this window first keeps the zone look-ups to the few recent check-ins, and keeps
// timestamps that are not numbers or lie far outside the calendar away from the conversions.
constexpr double kWindowMilliseconds = 3.0 * 86'400'000.0;

}  // namespace

std::vector<double> todays_check_in_times(std::span<const InteractionCheck> checks,
                                          const ZonedTime& now) {
  const TimeZone* zone = now.get_time_zone();
  const date::year_month_day today = local_date(now);
  const auto now_ms =
      static_cast<double>(date::floor<milliseconds>(now.get_sys_time()).time_since_epoch().count());

  std::vector<double> times;
  times.reserve(checks.size());
  for (const InteractionCheck& check : checks) {
    const double ms = std::trunc(check.timestamp * 1000.0);
    if (!(std::abs(ms - now_ms) <= kWindowMilliseconds)) continue;
    const MillisInstant instant{milliseconds{static_cast<std::int64_t>(ms)}};
    if (local_date(ZonedMillis{zone, instant}) == today) times.push_back(check.timestamp);
  }
  // Only the values matter from here and all are finite, so an ordinary sort gives the order
  // a stable sort under the total order of doubles would.
  std::ranges::sort(times);
  return times;
}

int waking_day_minutes(const DaySettings& day) {
  const auto start = parse_wall_time(day.start);
  const auto end = parse_wall_time(day.end);
  if (!start || !end) return kMinutesPerDay;
  return *end > *start ? *end - *start : *end - *start + kMinutesPerDay;
}

void append_check_in_banner(std::vector<Line>& lines, const Settings& settings,
                            const ZonedTime& now, std::size_t width, const Palette& palette) {
  const std::vector<double> times = todays_check_in_times(settings.awareness.checks, now);
  if (times.empty()) return;
  const Style muted{palette.muted};

  lines.push_back(horizontal_rule(width, palette));
  if (times.size() == 1) {
    lines.emplace_back(justify_line("First check today", "0% since a prior check", width), muted);
    lines.emplace_back(
        "Your next check will show the time and waking-day percentage since this one.", muted);
    lines.emplace_back();
    return;
  }

  const double gap = std::max(0.0, times.back() - times[times.size() - 2]);
  const double day_seconds = waking_day_minutes(settings.day) * 60.0;
  const double share = std::clamp(gap / day_seconds * 100.0, 0.0, 100.0);
  const std::string count = fmt::format("{} checks today", times.size());
  const std::string since =
      fmt::format("{} \u00b7 {:.1f}% since last check", format_duration(gap), share);
  lines.emplace_back(justify_line(count, since, width), muted);
  lines.emplace_back(justify_line("", "Since last check", width), muted);
  if (gap >= settings.awareness.thresholdMinutes * 60.0) {
    lines.emplace_back("\u26a0 Longer than your reminder interval", Style{kWarningColor});
  }
  lines.emplace_back();
}

}  // namespace glimra::tui
