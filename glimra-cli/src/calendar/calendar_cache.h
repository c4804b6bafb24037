#pragma once

// The reader's last answer (its events, in the lines of kept_events.h), kept so that a one-shot status with nothing changed starts nothing:
// a status bar runs glimra every few seconds, and the reader (with the iCalendar library) costs
// several times as much to start. The answer is kept under a key made of everything it depends
// on; any change to one of them is a different key, and the reader runs again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_events.h"
#include "calendar/calendar_reader.h"
#include "glimra/calendar_settings.h"
#include "system/environment.h"

namespace glimra {

// $XDG_CACHE_HOME/glimra, else ~/.cache/glimra; nothing when neither is an absolute path.
std::optional<std::filesystem::path> glimra_cache_folder(const Environment& environment);

// The key: the window, the zone (TZ's value), calendars.json's size and time, and each source's
// identity: a file's size and time, a folder's time (vdir writers rename items into it, which
// changes it), and for addresses the time of the folder their copies are renamed into.
std::string calendar_cache_key(const ReadingWindow& window, std::optional<std::string_view> tz,
                               const std::filesystem::path& calendars_file,
                               const std::vector<CalendarSource>& sources,
                               const std::filesystem::path& cache_folder);

// The part of the key that the files make: calendars.json's and each source's identity.
std::string calendar_sources_identity(const std::filesystem::path& calendars_file,
                                      const std::vector<CalendarSource>& sources,
                                      const std::filesystem::path& cache_folder);

// Where the answer for one calendars.json is kept.
std::filesystem::path calendar_cache_file(const std::filesystem::path& cache_folder,
                                          const std::filesystem::path& calendars_file);

// The kept answer when it was kept under `key`.
std::optional<std::string> read_cached_answer(const std::filesystem::path& file,
                                              std::string_view key);

// The events a one-shot status can show of the answer kept under `key` (kept_events.h's
// ShownLineChooser); nothing when none was kept under it or it does not read. The file is read
// through one small buffer and the chosen lines again on their own: a buffer the size of the
// answer would cost a page fault every 4 KiB, dearer than the reads.
std::optional<std::vector<CalendarEvent>> read_shown_cached_events(
    const std::filesystem::path& file, std::string_view key, const TimeZone* zone,
    const Instant& now, bool with_all_day);

// Keeps the answer under `key`: mode 0600, written to a temporary file and renamed, so that a
// reader beside never sees half of it. A failure only costs the next run a reading.
void keep_answer(const std::filesystem::path& file, std::string_view key, std::string_view answer);

// Whether the addresses are due a fetch: the last one started `refresh_minutes` or more ago, or
// never. Marking starts the next interval.
bool address_refresh_due(const std::filesystem::path& marker, int refresh_minutes);
void mark_address_refresh(const std::filesystem::path& marker);

}  // namespace glimra
