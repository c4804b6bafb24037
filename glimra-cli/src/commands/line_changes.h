#pragma once

// When the Waybar line can next read differently, so that a watch sleeps until then instead of
// polling. The line shows each row's percentage to a tenth, the source row's to a whole number
// and its class at 33 and 67, the event in progress the same way; every one of those changes
// when a percentage crosses a multiple of 0.05. Besides those crossings, rows move on to the
// next period at local midnight (and the waking day at its start when it runs past midnight),
// and an event starting or ending changes which event is shown.

#include <vector>

#include "calendar/calendar_events.h"
#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"

namespace glimra {

// The first moment after the snapshot's own at which the Waybar line made from `settings`, the
// snapshot and `events` at that moment can differ from the line made now. It is never late by
// more than a millisecond and seldom early: a percentage is a quotient of whole milliseconds
// rounded in floating point, so the line changes at the crossing or the millisecond after it,
// and the moment given is that millisecond after.
Instant next_line_change(const Settings& settings, const ProgressSnapshot& snapshot,
                         const std::vector<CalendarEvent>& events);

}  // namespace glimra
