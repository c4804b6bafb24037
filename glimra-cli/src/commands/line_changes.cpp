#include "commands/line_changes.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "glimra/calendar.h"
#include "glimra/duration_text.h"
#include "glimra/progress_row.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// Percentages are shown rounded: a tenth changes at the odd multiples of 0.05 %, a whole number
// at the odd multiples of 0.5 %, a class at 33 % and 67 %. All of them are steps of a 2000th of
// the interval; the other steps (0.1 %, 1 %, ...) change nothing.
constexpr std::int64_t kSteps = 2000;
constexpr std::int64_t kEarlyEnds = 660;    // 33 %
constexpr std::int64_t kMiddleEnds = 1340;  // 67 %

bool step_shows(std::int64_t step, const ShownProgress& shown) {
  return (shown.tenth && step % 2 == 1) || (shown.whole && step % 20 == 10) ||
         (shown.share && (step == kEarlyEnds || step == kMiddleEnds));
}

// The millisecond after the next crossing of a step that shows, for an interval from `start` to
// `end`; nothing when the interval is over (the clamped percentage stays at 100) or empty.
std::optional<Instant> next_step(MillisInstant start, MillisInstant end, const Instant& now,
                                 const ShownProgress& shown) {
  if (!shown.whole && !shown.tenth && !shown.share) return std::nullopt;
  const std::int64_t length = (end - start).count();
  if (length < 1) return std::nullopt;
  // Whole milliseconds since the start, as the fractions count them; before the start the
  // fraction stays at 0, so the first step is the first change.
  const std::int64_t elapsed =
      std::max<std::int64_t>(0, (date::floor<milliseconds>(now) - start).count());
  if (elapsed >= length) return std::nullopt;
  std::int64_t step = elapsed * kSteps / length + 1;
  while (step < kSteps && !step_shows(step, shown)) ++step;
  if (step >= kSteps) return std::nullopt;  // 100 % is reached by a step that shows, or never
  const std::int64_t crossing = (step * length + kSteps - 1) / kSteps;  // rounded up
  return Instant{start + milliseconds{crossing + 1}};
}

// The first millisecond after `now` and up to `end` at which `text_at` reads differently. The
// texts of a count-down only ever move on as time passes (each stands for one stretch of time
// left), so a search by halves finds it; at `end`, with nothing left, the search stops.
template <typename TextAt>
std::optional<Instant> next_text_change(MillisInstant end, const Instant& now, TextAt text_at) {
  MillisInstant same = date::floor<milliseconds>(now);
  MillisInstant changed = end;
  if (changed <= same) return std::nullopt;
  const std::string here = text_at(same);
  if (text_at(changed) == here) return std::nullopt;
  while (changed - same > milliseconds{1}) {
    const MillisInstant middle = same + (changed - same) / 2;
    (text_at(middle) == here ? same : changed) = middle;
  }
  return Instant{changed};
}

// The first millisecond at which the time left reads differently.
std::optional<Instant> next_left_change(MillisInstant start, MillisInstant end, const Instant& now,
                                        const ShownProgress& shown) {
  if (!shown.left) return std::nullopt;
  return next_text_change(end, now, [&](MillisInstant t) {
    return format_duration(remaining_seconds(start, end, Instant{t}));
  });
}

// The first millisecond at which the time until the next event reads differently.
std::optional<Instant> next_until_change(const CalendarEvent& next, const Instant& now) {
  return next_text_change(next.start.get_sys_time(), now, [&](MillisInstant t) {
    return format_duration(seconds_until_start(next, Instant{t}));
  });
}

// The next moment the wall clock shows a new minute.
Instant next_minute(const ZonedTime& now) {
  const auto local = now.get_local_time();
  const auto next = date::floor<std::chrono::minutes>(local) + std::chrono::minutes{1};
  return now.get_sys_time() + (next - local);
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

Instant next_line_change(const ShownParts& shown, const Settings& settings,
                         const ProgressSnapshot& snapshot,
                         const std::vector<CalendarEvent>& events) {
  const Instant now = snapshot.generatedAt.get_sys_time();
  Instant next = next_midnight(snapshot.generatedAt);
  const auto consider = [&](std::optional<Instant> moment) {
    if (moment && *moment > now) next = std::min(next, *moment);
  };
  const auto consider_interval = [&](MillisInstant start, MillisInstant end,
                                     const ShownProgress& parts) {
    consider(next_step(start, end, now, parts));
    consider(next_left_change(start, end, now, parts));
  };

  consider(next_day_start(settings, snapshot.generatedAt));
  if (shown.minute) consider(next_minute(snapshot.generatedAt));
  for (const ProgressRow& row : snapshot.rows) {
    if (row.bounds) {
      consider_interval(row.bounds->start.get_sys_time(), row.bounds->end.get_sys_time(),
                        shown.row(row.period));
    }
  }
  for (const CalendarEvent& event : events) {
    consider(Instant{event.start.get_sys_time()});
    consider(Instant{event.end.get_sys_time()});
  }
  if (const CalendarEvent* current = find_current_event(events, now)) {
    consider_interval(current->start.get_sys_time(), current->end.get_sys_time(), shown.event);
  }
  if (shown.next != ShownNext{}) {
    // An event coming within the horizon may become the next one.
    for (const CalendarEvent& event : events) {
      consider(Instant{event.start.get_sys_time() - kNextEventHorizon});
    }
    if (const CalendarEvent* upcoming = find_next_event(events, now)) {
      if (shown.next.until) consider(next_until_change(*upcoming, now));
      for (const std::chrono::minutes lead : shown.next.leads) {
        consider(Instant{upcoming->start.get_sys_time() - lead});
      }
    }
  }
  return next;
}

}  // namespace glimra
