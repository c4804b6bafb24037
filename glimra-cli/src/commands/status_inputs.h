#pragma once

// What every status line and report is made from, and what a format that can fail gives back.

#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar_events.h"
#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"

namespace glimra {

// How status lines show events, from calendars.json: every title as "Busy" (someone may be
// watching the screen), and how long before the next event starts the i3bar shows it.
struct EventDisplay {
  bool hide_titles = false;
  int next_event_minutes = 60;
  bool operator==(const EventDisplay&) const = default;
};

// Everything one report is made of, read once.
struct StatusInputs {
  const Settings& settings;
  const ProgressSnapshot& snapshot;
  const CalendarEvent* current_event;         // the event in progress, if any
  ZonedTime now;                              // the moment of the snapshot
  ZonedTime printed_at;                       // the clock for the text header
  const CalendarEvent* next_event = nullptr;  // the next to start within a day, if any
  EventDisplay display = {};
};

// What a status line shows for an event's title: "Busy" when titles are hidden or the event is
// private or confidential.
inline constexpr std::string_view kHiddenTitle = "Busy";
inline bool title_hidden(const CalendarEvent& event, const StatusInputs& inputs) {
  return inputs.display.hide_titles || event.is_private;
}
inline std::string_view shown_title(const CalendarEvent& event, const StatusInputs& inputs) {
  return title_hidden(event, inputs) ? kHiddenTitle : std::string_view{event.title};
}

// The text written for a format that can fail; with a failure `text` is empty.
struct StatusText {
  std::string text;
  std::optional<std::string> error;
};

}  // namespace glimra
