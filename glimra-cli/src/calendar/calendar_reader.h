#pragma once

// Running glimra-calendar-reader, the separate program that reads the calendars of
// calendars.json (iCalendar files, vdir folders, addresses' copies), and reading its answer.
// glimra itself never links the iCalendar library: a status bar starts glimra every few seconds,
// and the reader runs only when a calendar changed (calendar_cache.h).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_events.h"
#include "system/process.h"

namespace glimra {

inline constexpr std::string_view kCalendarReaderName = "glimra-calendar-reader";

// What the reader says of one source of calendars.json.
struct CalendarSourceState {
  std::string name;
  std::string kind;  // "file", "folder" or "address"
  std::int64_t events = 0;
  std::optional<std::string> error;
  // When the reader last read its files, or an address's copy was last fetched or checked.
  std::optional<MillisInstant> read = {};
  bool operator==(const CalendarSourceState&) const = default;
};

struct CalendarReading {
  std::vector<CalendarSourceState> calendars;
  std::vector<CalendarEvent> events;  // every occurrence of the window, all-day ones included
};

// The window the reader is asked for: from `from` to `to`, instants with their offsets.
struct ReadingWindow {
  ZonedTime from;
  ZonedTime to;
};

// The three local days around `now`: the one before, its own and the one after, from midnight to
// midnight. The same all day long, so that a cached reading serves every run of the day.
ReadingWindow window_around(const ZonedTime& now);

// The reader beside glimra's own program, else in ../libexec/glimra/ from its folder (where the
// package installs it); nothing when neither is an executable file.
std::optional<std::filesystem::path> find_calendar_reader(const std::filesystem::path& own_program);

// glimra's own program, as the kernel knows it.
std::filesystem::path own_program_path();

// The reader's arguments; `refresh` lets it fetch the addresses whose copies are stale first.
std::vector<std::string> calendar_reader_arguments(const std::filesystem::path& calendars_file,
                                                   const ReadingWindow& window, bool refresh);

// The reader's answer; times in `zone`. Events whose times do not read or that do not end after
// they start are left out; an answer that is not the reader's JSON is an error.
std::expected<CalendarReading, std::string> parse_reader_output(std::string_view output,
                                                                const TimeZone* zone);

// Runs the reader within `limits`: its answer, or what went wrong.
std::expected<std::string, std::string> run_calendar_reader(
    const std::filesystem::path& reader, const std::filesystem::path& calendars_file,
    const ReadingWindow& window, bool refresh, const CaptureLimits& limits);

}  // namespace glimra
