#pragma once

// The sources of calendars.json read over one window, and the one-line JSON document that
// glimra reads back from the reader program.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "glimra/calendar_settings.h"
#include "glimra/ics_calendar.h"
#include "kept_readings.h"

namespace glimra {

struct SourceReading {
  std::string name;
  CalendarKind kind = CalendarKind::File;
  std::vector<ListedEvent> events;
  std::optional<std::string> error;  // what went wrong; the events read before it stay
  // When its files were last read (an address: when its copy was last checked); nothing when
  // they never were.
  std::optional<MillisInstant> read;
};

// Where the readings of sources are kept between runs (kept_readings.h), and what else they
// depend on: the window and the zone. A reading kept under another context is read again.
struct ReadingCache {
  std::filesystem::path folder;
  std::string context;
};

// The context of a reading over `window`, with TZ's value as it was given.
std::string reading_context(const IcsReadOptions& window, std::optional<std::string_view> tz);

// A file, or every `.ics` item of a vdir folder (other files, such as a synchroniser's `.tmp`
// files and the `displayname` and `color` files, are not items). An item that does not read is
// reported and the others go on. `window` gives the zone and the window; `me` comes from the
// source. With a cache, a file (or item) whose identity did not change since it was kept is not
// read again.
SourceReading read_source(const CalendarSource& source, const IcsReadOptions& window,
                          const ReadingCache* cache = nullptr);

// A source that could not be read at all, such as an address not fetched yet.
SourceReading unread_source(std::string name, CalendarKind kind, std::string error);

// {"calendars":[…],"events":[…]} on one line: every source with its count of events, its error
// and when it was read, then every event sorted by start, then title, with instants in `zone`.
std::string calendar_document(const std::vector<SourceReading>& sources, const TimeZone* zone);

}  // namespace glimra
