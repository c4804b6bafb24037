#pragma once

// What every status line and report is made from, and what a format that can fail gives back.

#include <optional>
#include <string>

#include "calendar/calendar_events.h"
#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"

namespace glimra {

// Everything one report is made of, read once.
struct StatusInputs {
  const Settings& settings;
  const ProgressSnapshot& snapshot;
  const CalendarEvent* current_event;  // the event in progress, if any
  ZonedTime now;                       // the moment of the snapshot
  ZonedTime printed_at;                // the clock for the text header
};

// The text written for a format that can fail; with a failure `text` is empty.
struct StatusText {
  std::string text;
  std::optional<std::string> error;
};

}  // namespace glimra
