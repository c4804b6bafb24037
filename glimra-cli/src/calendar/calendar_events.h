#pragma once

// Calendar events as glimra keeps them: the command line the calendar tool `yat` is given, how
// its JSON output becomes events, which event is in progress and where "now" stands inside it.
// Finding and running the tool is event_source.h's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/local_time.h"

namespace glimra {

// One timed event; `start` is strictly before `end`. Its times are whole milliseconds, as the
// calendar tool writes them, for any year from 0000 to 9999.
struct CalendarEvent {
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> editUrl;
  ZonedMillis start;
  ZonedMillis end;
  std::int64_t id = 0;
  bool operator==(const CalendarEvent&) const = default;
};

// The events in the tool's order, or nothing when the output as a whole is unreadable. Events
// that are all-day, have an unreadable time or do not end after they start are left out.
// Ill-formed UTF-8 is read as U+FFFD, wherever it stands.
std::optional<std::vector<CalendarEvent>> parse_calendar_output(std::string_view output,
                                                                const TimeZone* zone);

// The eight arguments: the window from the day before `now` to the day after.
std::vector<std::string> calendar_tool_arguments(const ZonedTime& now);

// How far `now` is inside the event, 0 to 1, on whole milliseconds.
double event_elapsed(const CalendarEvent& event, const Instant& now);

// The event in progress: started at or before `now` and ending after it; of several, the one
// that ends first, and of equal ends the first in the list.
const CalendarEvent* find_current_event(const std::vector<CalendarEvent>& events,
                                        const Instant& now);

// The row key of an event in the interactive view and in the settings file: this prefix and
// the event's id.
inline constexpr std::string_view kEventRowKeyPrefix = "yat-event:";
std::string event_row_key(const CalendarEvent& event);

}  // namespace glimra
