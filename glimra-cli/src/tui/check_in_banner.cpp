/*
 * Turns today's check-ins into a few text lines appended to those the caller already has. Without
 * a check-in it appends nothing; with one it explains what will follow; from two on it reports the
 * gap between the last two. Whatever it does append starts with a rule and ends with an empty
 * line.
 */
#include "tui/check_in_banner.h"

#include <fmt/format.h>

#include <algorithm>

#include "glimra/duration_text.h"
#include "glimra/todays_checks.h"
#include "tui/main_view_lines.h"

namespace glimra::tui {

void append_check_in_banner(std::vector<Line>& lines, const Settings& settings,
                            const ZonedTime& now, std::size_t width, const Palette& palette) {
  const std::vector<TodayCheck> checks =
      todays_checks(settings.awareness.checks, now, NotANumber::LeftOut);
  if (checks.empty()) return;
  const Style muted{palette.muted};

  lines.push_back(horizontal_rule(width, palette));
  // A single check has no predecessor, so it must return before the code below reads the entry at
  // size() - 2.
  if (checks.size() == 1) {
    lines.emplace_back(justify_line("First check today", "0% since a prior check", width), muted);
    lines.emplace_back(
        "Your next check will show the time and waking-day percentage since this one.", muted);
    lines.emplace_back();
    return;
  }

  // A last check stamped earlier than the one before it counts as a gap of 0, not a negative one.
  const double gap = std::max(
      0.0, checks[checks.size() - 1].check->timestamp - checks[checks.size() - 2].check->timestamp);
  const double day_seconds = waking_day_minutes(settings.day) * 60.0;
  // With a waking day of 960 minutes, a gap of 5400 s is 5400 / 57600, shown as 9.4%; a gap longer
  // than the day stays at 100%.
  const double share = std::clamp(gap / day_seconds * 100.0, 0.0, 100.0);
  const std::string count = fmt::format("{} checks today", checks.size());
  const std::string since =
      fmt::format("{} \u00b7 {:.1f}% since last check", format_duration(gap), share);
  lines.emplace_back(justify_line(count, since, width), muted);
  lines.emplace_back(justify_line("", "Since last check", width), muted);
  // The setting is in minutes and the gap in seconds; a gap exactly as long as the interval
  // already warns.
  if (gap >= settings.awareness.thresholdMinutes * 60.0) {
    lines.emplace_back("\u26a0 Longer than your reminder interval", Style{kWarningColor});
  }
  lines.emplace_back();
}

}  // namespace glimra::tui
