#pragma once

// Finding and running the calendar tool. Every failure (no tool, a failing tool, unreadable
// output) gives an empty list: the events are extra information, never a reason to fail.

#include <future>
#include <string>
#include <vector>

#include "calendar/calendar_events.h"
#include "system/environment.h"
#include "system/platform.h"

namespace glimra {

// The places the tool is looked for, in order: ~/.local/bin/yat, the two usual Homebrew
// folders, then every PATH entry (split the platform's way).
std::vector<std::string> calendar_tool_candidates(const Environment& environment,
                                                  Platform platform);

// Runs the first candidate that is an existing file with the window around `now` and waits for
// it, without a time limit. HOME and PATH come from `environment`.
std::vector<CalendarEvent> fetch_events(const ZonedTime& now, const Environment& environment,
                                        Platform platform = build_platform());

// The body of a background fetch: reads the clock in `zone`, fetches, and sends the list as the
// single message. A receiver that has gone away simply never sees it.
void run_event_worker(std::promise<std::vector<CalendarEvent>> channel, const TimeZone* zone,
                      const Environment& environment);

}  // namespace glimra
