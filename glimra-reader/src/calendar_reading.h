#pragma once

// The sources of calendars.json read over one window, and the one-line JSON document that
// glimra reads back from the reader program.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "glimra/calendar_settings.h"
#include "glimra/ics_calendar.h"

namespace glimra {

struct SourceReading {
  std::string name;
  CalendarKind kind = CalendarKind::File;
  std::vector<CalendarOccurrence> events;
  std::optional<std::string> error;  // what went wrong; the events read before it stay
};

// A file, or every `.ics` item of a vdir folder (other files, such as a synchroniser's `.tmp`
// files and the `displayname` and `color` files, are not items). An item that does not read is
// reported and the others go on. `window` gives the zone and the window; `me` comes from the
// source.
SourceReading read_source(const CalendarSource& source, const IcsReadOptions& window);

// A source that could not be read at all, such as an address not fetched yet.
SourceReading unread_source(std::string name, CalendarKind kind, std::string error);

// {"calendars":[…],"events":[…]} on one line: every source with its count of events and its
// error, then every event sorted by start, then title, with instants in `zone`.
std::string calendar_document(const std::vector<SourceReading>& sources, const TimeZone* zone);

}  // namespace glimra
