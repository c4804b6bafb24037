#include "calendar/calendar_sources.h"

namespace glimra {

// The Windows program shows the calendar tool's events alone: calendars.json is read by a
// separate Linux program, which this build does not have.

std::filesystem::path own_program_path() { return {}; }

CalendarSettingsRead load_calendar_settings(const std::filesystem::path&) { return std::nullopt; }

std::vector<CalendarSource> resolve_calendar_sources(const CalendarSettings&, const Environment&) {
  return {};
}

std::optional<std::chrono::minutes> address_refresh_interval(const CalendarLookup&) {
  return std::nullopt;
}

std::string calendar_files_identity(const CalendarLookup&) { return {}; }

std::vector<CalendarEvent> calendar_events(const ZonedTime&, const CalendarLookup&) { return {}; }

}  // namespace glimra
