#pragma once

// A calendar address of calendars.json, read from the copy glimra-fetch keeps in the cache
// folder. Only the program links this: libcurl stays out of the iCalendar library.

#include <chrono>
#include <filesystem>
#include <optional>

#include "calendar_reading.h"

namespace glimra {

// The events of the address's copy. With `refresh_after`, a copy checked longer ago than that
// (or none) is refreshed first; a refresh that fails leaves the last good copy serving, with
// the failure as the source's error. Without a copy the error is "not fetched yet", or why the
// refresh failed. Messages name the address only as redact_address shows it.
SourceReading read_address(const CalendarSource& source, const IcsReadOptions& window,
                           const std::filesystem::path& cache_folder,
                           std::optional<std::chrono::minutes> refresh_after);

}  // namespace glimra
