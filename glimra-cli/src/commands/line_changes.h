#pragma once

// When a status line can next read differently, so that a watch sleeps until then instead of
// polling. A line says what it shows of each running interval (a percentage to a whole number or
// to a tenth, a class, the time left) and whether it shows the clock; each of those changes at
// moments of its own. Besides them, rows move on to the next period at local midnight (and the waking day at
// its start when it runs past midnight), titles, the date and the sun times with them, and an
// event starting or ending changes which event is shown: every line wakes for those. A line that
// shows the next event wakes too when an event comes within a day, the next event's horizon.

#include <array>
#include <chrono>
#include <vector>

#include "calendar/calendar_events.h"
#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"

namespace glimra {

// What a line shows of one running interval: a row, or the event in progress.
struct ShownProgress {
  bool whole = false;  // the percentage to a whole number
  bool tenth = false;  // the percentage to a tenth
  bool share = false;  // a class or colour, which turns at 33 and 67 %
  bool left = false;   // the time left, as `format_duration` writes it
  bool operator==(const ShownProgress&) const = default;
};

// What a line shows of the event that comes next.
struct ShownNext {
  bool event = false;  // which event it is: its title, start or calendar
  bool until = false;  // the time until it starts, as `format_duration` writes it
  // Lead times before its start at which the line changes (a block that appears, a warning).
  std::vector<std::chrono::minutes> leads = {};
  bool operator==(const ShownNext&) const = default;
};

// Everything of a line that moves with the clock.
struct ShownParts {
  std::array<ShownProgress, 6> rows{};  // by Period
  ShownProgress event;
  ShownNext next;
  bool minute = false;  // the wall clock's hour and minute
  bool operator==(const ShownParts&) const = default;

  ShownProgress& row(Period period) { return rows[static_cast<std::size_t>(period)]; }
  const ShownProgress& row(Period period) const { return rows[static_cast<std::size_t>(period)]; }
};

// The first moment after the snapshot's own at which a line that shows `shown`, made from
// `settings`, the snapshot and `events` at that moment, can differ from the line made now. It is
// never late by more than a millisecond and seldom early: a percentage is a quotient of whole
// milliseconds rounded in floating point, so it changes at a crossing or the millisecond after
// it, and the moment given is that millisecond after.
Instant next_line_change(const ShownParts& shown, const Settings& settings,
                         const ProgressSnapshot& snapshot,
                         const std::vector<CalendarEvent>& events);

}  // namespace glimra
