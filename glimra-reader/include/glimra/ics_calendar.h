#pragma once

// The events of an iCalendar file (RFC 5545) that overlap a window of time: series expanded
// with their moved, cancelled and declined instances, in the user's zone where the file names
// none. What a calendar item says is outside text: nothing in it can make the reading crash,
// run for ever or hold more than a bounded amount of memory.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/local_time.h"

namespace glimra {

struct CalendarOccurrence {
  std::string title;
  MillisInstant start;
  MillisInstant end;     // exclusive; equal to start for an event without length
  bool all_day = false;  // start and end are local midnights in the user's zone
  bool free = false;     // TRANSP:TRANSPARENT
  // The series' UID, "/", then the instance's RECURRENCE-ID (its first start) in UTC; for a
  // single event, its start. The same occurrence keeps its key when it is moved.
  std::string key;
  std::optional<std::string> url;
  std::optional<std::string> description;
  std::optional<std::string> location;
  std::optional<std::string> conference;  // CONFERENCE, else a provider's own property
  // The meeting's address, looked for in the properties above (meeting_link.h).
  std::optional<std::string> meeting_url;
  bool is_private = false;  // CLASS:PRIVATE or CLASS:CONFIDENTIAL
};

struct IcsReadOptions {
  const TimeZone* zone = &TimeZone::utc();  // the user's: for dates and floating times
  MillisInstant from;                       // the window, [from, to)
  MillisInstant to;
  std::vector<std::string> me;  // the user's addresses, with or without "mailto:"
};

// A larger file is not read at all.
inline constexpr std::size_t kMaxCalendarFileBytes = 32 * 1024 * 1024;
// How many instances one file's rules may produce in all before expansion stops: a rule that
// repeats every second and never ends is cut short instead of hanging the reader.
inline constexpr int kMaxRecurrenceSteps = 500'000;

// A file lists at most this many occurrences in a window, the earliest: no calendar has a
// thousand events in a day, and a rule repeating every second would fill glimra's output.
inline constexpr std::size_t kMaxOccurrences = 1000;

// The occurrences that overlap the window, sorted by start, then title; cancelled ones and
// ones a `me` address declined are left out. An error for text that is not iCalendar.
std::expected<std::vector<CalendarOccurrence>, std::string> read_ics_text(
    std::string_view text, const IcsReadOptions& options);

// The same for a file: errors for a file that cannot be read or is over kMaxCalendarFileBytes.
std::expected<std::vector<CalendarOccurrence>, std::string> read_ics_file(
    const std::filesystem::path& path, const IcsReadOptions& options);

}  // namespace glimra
