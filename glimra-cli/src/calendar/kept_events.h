#pragma once

// The calendars' events as the cache keeps them: one line per event, its fields apart by tabs.
// A one-shot status reads them on every run while nothing changed, and the reader's JSON, with
// every description in it, cost several times a whole status run to parse again; these lines
// are read with a split.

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

// Only the events that overlap [from, to): every line's times are checked, the texts of the
// others are left unread. A one-shot status wants the few events around its moment of a
// window of hundreds, each with its description.
std::optional<std::vector<CalendarEvent>> decode_kept_events(std::string_view text,
                                                             const TimeZone* zone,
                                                             MillisInstant from, MillisInstant to);

}  // namespace glimra
