#include "commands/line_changes.h"

#include <algorithm>
#include <chrono>

#include "glimra/calendar.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// Percentages are shown to a tenth, rounded: a tenth changes at the odd multiples of 0.05 %, a
// whole number at the multiples of 0.5 %, the class at 33 % and 67 % (multiples of 0.5 % too).
// All of them are steps of a 2000th of the interval; the other steps (0.1 %, 0.2 %, ...) change
// nothing.
constexpr std::int64_t kSteps = 2000;

bool step_shows(std::int64_t step) {
  return step % 2 == 1 || step % 10 == 0;
}

// The millisecond after the next crossing of a step that shows, for an interval from `start` to
// `end`; nothing when the interval is over (the clamped percentage stays at 100) or empty.
std::optional<Instant> next_step(MillisInstant start, MillisInstant end, const Instant& now) {
  const std::int64_t length = (end - start).count();
  if (length < 1) return std::nullopt;
  // Whole milliseconds since the start, as the fractions count them; before the start the
  // fraction stays at 0, so the first step is the first change.
  const std::int64_t elapsed =
      std::max<std::int64_t>(0, date::floor<milliseconds>(now - start).count());
  if (elapsed >= length) return std::nullopt;
  std::int64_t step = elapsed * kSteps / length + 1;
  while (!step_shows(step)) ++step;
  const std::int64_t crossing = (step * length + kSteps - 1) / kSteps;  // rounded up
  return Instant{start + milliseconds{crossing + 1}};
}

// The next local midnight, when the week, month, quarter and year rows (and a waking day that
// ends before midnight) move on; a midnight skipped by summer time is the first moment after.
Instant next_midnight(const ZonedTime& now) {
  const date::year_month_day tomorrow =
      shift_days(local_date(now), 1, "the day after the watched one");
  return resolve_wall_time(tomorrow, std::chrono::minutes{0}, now.get_time_zone()).get_sys_time();
}

// The next time the wall clock shows the waking day's start: a waking day that runs past
// midnight moves on then, not at midnight.
std::optional<Instant> next_day_start(const Settings& settings, const ZonedTime& now) {
  const auto start = parse_wall_time(settings.day.start);
  if (!start) return std::nullopt;
  const std::chrono::minutes time_of_day{*start};
  const date::year_month_day today = local_date(now);
  const Instant today_start =
      resolve_wall_time(today, time_of_day, now.get_time_zone()).get_sys_time();
  if (today_start > now.get_sys_time()) return today_start;
  return resolve_wall_time(shift_days(today, 1, "the day after the watched one"), time_of_day,
                           now.get_time_zone())
      .get_sys_time();
}

}  // namespace

Instant next_line_change(const Settings& settings, const ProgressSnapshot& snapshot,
                         const std::vector<CalendarEvent>& events) {
  const Instant now = snapshot.generatedAt.get_sys_time();
  Instant next = next_midnight(snapshot.generatedAt);
  const auto consider = [&](std::optional<Instant> moment) {
    if (moment && *moment > now) next = std::min(next, *moment);
  };

  consider(next_day_start(settings, snapshot.generatedAt));
  for (const ProgressRow& row : snapshot.rows) {
    if (row.bounds) {
      consider(next_step(row.bounds->start.get_sys_time(), row.bounds->end.get_sys_time(), now));
    }
  }
  for (const CalendarEvent& event : events) {
    consider(Instant{event.start.get_sys_time()});
    consider(Instant{event.end.get_sys_time()});
  }
  if (const CalendarEvent* current = find_current_event(events, now)) {
    consider(next_step(current->start.get_sys_time(), current->end.get_sys_time(), now));
  }
  return next;
}

}  // namespace glimra
