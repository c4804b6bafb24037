#pragma once

// Calendar events as glimra keeps them: the command line the calendar tool `yat` is given, how
// its JSON output becomes events, which event is in progress and where "now" stands inside it.
// Finding and running the tool is event_source.h's.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/event_choice.h"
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
  // Set for events read from the calendars of calendars.json, left empty for the tool's:
  std::optional<std::string> calendar = {};  // its calendar's name, shown where "YAT event" stands
  std::optional<std::string> url = {};       // the event's own page, which `o` opens
  std::string key = {};  // stable across runs for the same occurrence: what a folded row keeps
  bool free = false;     // transparent: shown only while no busy event is in progress
  bool all_day = false;
  // The meeting's address (a video call's, found in the event's properties or its text), which
  // `glimra join` opens; and whether the event is marked private or confidential, whose title
  // status lines and bars then never show.
  std::optional<std::string> meeting_url = {};
  bool is_private = false;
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

// The event in progress: started at or before `now` and ending after it; busy events before
// free ones, then of several the one that ends first, and of equal ends the first in the list.
const CalendarEvent* find_current_event(const std::vector<CalendarEvent>& events,
                                        const Instant& now);

// The event that comes next: the first to start after `now` and at most a day later; of several
// starting together, busy before free, then the one that ends first, then the first in the list.
const CalendarEvent* find_next_event(const std::vector<CalendarEvent>& events, const Instant& now);

// The seconds until the event starts, on whole milliseconds; 0 once it has started.
double seconds_until_start(const CalendarEvent& event, const Instant& now);

// The row key of an event in the interactive view and in the settings file: this prefix and
// the event's id for the tool's events, the other prefix and the occurrence's key for a
// calendar's.
inline constexpr std::string_view kEventRowKeyPrefix = "yat-event:";
inline constexpr std::string_view kCalendarEventRowKeyPrefix = "calendar-event:";
std::string event_row_key(const CalendarEvent& event);
bool is_event_row_key(std::string_view key);

// The page `o` opens: the tool's edit page, else the event's own address.
const std::optional<std::string>& event_page(const CalendarEvent& event);

}  // namespace glimra
