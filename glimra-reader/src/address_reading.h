#pragma once

// A calendar address of calendars.json, read from the copy glimra-fetch keeps in the cache
// folder (refreshed by glimra-calendar-fetcher, address_refresh.h).

#include <chrono>
#include <filesystem>
#include <optional>

#include "address_refresh.h"
#include "calendar_reading.h"

namespace glimra {

// The events of the address's copy. `failures` are those of a refresh just made
// (address_refresh.h): the address's own is the source's error while the last good copy serves.
// Without a copy the error is "not fetched yet", or why the refresh failed. Messages name the
// address only as redact_address shows it. The copy is read through `readings` as a file is;
// the source was read when its copy was last checked.
SourceReading read_address(const CalendarSource& source, const IcsReadOptions& window,
                           const std::filesystem::path& cache_folder,
                           const RefreshFailures* failures, const ReadingCache* readings = nullptr);

}  // namespace glimra
