#pragma once

// The events of the calendars named in calendars.json, as the view, the watch and status get
// them: the reader's answer when a source changed, else the kept one, with the all-day events
// left out unless calendars.json asks for them.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_events.h"
#include "calendar/calendar_reader.h"
#include "glimra/calendar_settings.h"
#include "system/environment.h"
#include "system/process.h"

namespace glimra {

// The most of calendars.json that is read: it is written by hand and holds a few lines.
inline constexpr std::uintmax_t kCalendarSettingsSizeLimit = 1024 * 1024;

// A run that fetches addresses first: each fetch may take up to 30 s (glimra-fetch's own limit),
// so the reader gets longer than a plain reading; its output is bounded as the tool's is.
inline constexpr CaptureLimits kCalendarRefreshLimits{.time_limit = std::chrono::seconds{90},
                                                      .output_limit = 1024 * 1024};

// calendars.json read and checked; nothing when there is none. A fault reads
// "calendars.json: line N: …".
using CalendarSettingsRead = std::expected<std::optional<CalendarSettings>, std::string>;
CalendarSettingsRead load_calendar_settings(const std::filesystem::path& calendars_file);

// Every source of every entry, with `~` as HOME (when it is an absolute path).
std::vector<CalendarSource> resolve_calendar_sources(const CalendarSettings& settings,
                                                     const Environment& environment);

// What to do about addresses whose copies are stale. A one-shot status never waits on the
// network: it starts a fetch in the background and reads the copies as they are. The view and a
// watch run long, so their worker fetches before it reads.
enum class AddressRefresh { InBackground, BeforeReading };

// Which of the calendars' events a caller needs. A one-shot status shows only the event in
// progress and the next one, and reads the events kept from the last reading on every run: the
// texts of the others are left unread.
enum class EventsWanted {
  All,
  Shown,  // those find_current_event and find_next_event pick at the moment (kept_events.h)
};

struct CalendarLookup {
  std::filesystem::path settings_path = {};  // empty: no calendars
  Environment environment = {};
  AddressRefresh refresh = AddressRefresh::InBackground;
  EventsWanted wanted = EventsWanted::All;
  std::filesystem::path own_program = own_program_path();
  // calendars.json as the caller has read it already, which a one-shot status reads once;
  // absent: read anew at each use.
  std::optional<CalendarSettingsRead> calendar_settings = std::nullopt;
};

// calendars.json's `refreshMinutes` when it names an address; nothing otherwise.
std::optional<std::chrono::minutes> address_refresh_interval(const CalendarLookup& lookup);

// What changes when calendars.json or a calendar file or folder it names changes: the view
// looks at it twice a second and fetches again when it differs.
std::string calendar_files_identity(const CalendarLookup& lookup);

// The calendars' events around `now`; none when there is no calendars.json, it does not read,
// or the reader is missing or fails (`glimra calendars` and `doctor` say why).
std::vector<CalendarEvent> calendar_events(const ZonedTime& now, const CalendarLookup& lookup);

}  // namespace glimra
