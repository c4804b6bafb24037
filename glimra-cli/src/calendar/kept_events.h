#pragma once

// The calendars' events as the cache keeps them: one line per event, its fields apart by tabs.
// A one-shot status reads them on every run while nothing changed, and the reader's JSON, with
// every description in it, cost several times a whole status run to parse again; these lines
// are read with a split.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_events.h"

namespace glimra {

std::string encode_kept_events(const std::vector<CalendarEvent>& events);

// The events of `text`, their times in `zone`; nothing when a line is not one this file writes,
// so that the caller asks the reader again.
std::optional<std::vector<CalendarEvent>> decode_kept_events(std::string_view text,
                                                             const TimeZone* zone);

// One line read back; nothing when it is not one this file writes.
std::optional<CalendarEvent> decode_kept_line(std::string_view line, const TimeZone* zone);

// Where a line stands in the text, without its line end.
struct LinePlace {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// Picks, one line at a time and from each line's times and flags alone, the lines of the events
// a one-shot status can show: the one find_current_event picks at `now` and the one
// find_next_event picks (all-day events left out unless `with_all_day`). Either pick is the same
// from these joined to another list as from all the events joined to it. A status run reads
// every line's first fields and only the chosen lines whole.
class ShownLineChooser {
 public:
  ShownLineChooser(const Instant& now, bool with_all_day);
  // `line` may be only the start of the line, as long as it holds the first three fields; false
  // when they do not read.
  bool add(std::string_view line, std::uint64_t offset, std::uint64_t length);
  // The chosen lines, in the order of the text.
  std::vector<LinePlace> chosen() const;

 private:
  struct Candidate {
    EventTiming timing;
    LinePlace place;
  };
  MillisInstant at_;
  bool with_all_day_;
  std::optional<Candidate> current_;
  std::optional<Candidate> next_;
};

// The chosen events of a whole text, in its order; nothing when a line does not read.
std::optional<std::vector<CalendarEvent>> decode_shown_kept_events(std::string_view text,
                                                                   const TimeZone* zone,
                                                                   const Instant& now,
                                                                   bool with_all_day);

}  // namespace glimra
