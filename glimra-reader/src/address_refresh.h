#pragma once

// Refreshing the copies of calendars.json's addresses is the work of a program of its own,
// glimra-calendar-fetcher: libcurl and the TLS libraries it loads cost three times as much to
// start as the rest of the reader together, and the reader runs after every change to a
// calendar, the fetch only every refreshMinutes.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace glimra {

inline constexpr std::string_view kFetcherName = "glimra-calendar-fetcher";

// What a refresh that failed said, by the file name of the address's copy (a hash: never the
// address itself).
using RefreshFailures = std::map<std::string, std::string>;

// The fetcher's standard output: one line per failure, the copy's file name, a tab and the
// message with its line breaks as spaces.
std::string refresh_failures_text(const RefreshFailures& failures);
RefreshFailures read_refresh_failures(std::string_view text);

// Runs the fetcher beside the running program on `calendars_file` and waits for it; a fetcher
// that cannot be run is every address's failure, under the empty name.
RefreshFailures run_fetcher(const std::filesystem::path& calendars_file);

}  // namespace glimra
