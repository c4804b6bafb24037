// glimra-calendar-reader: the occurrences of the calendars in calendars.json over a window, as
// one line of JSON for glimra. See calendar_reading.h for the document.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>

#include "address_reading.h"
#include "address_refresh.h"
#include "calendar_reading.h"
#include "glimra/address_fetch.h"
#include "glimra/calendar_settings.h"
#include "reader_arguments.h"

namespace {

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view{value};
}

// HOME counts only as an absolute path, as for glimra itself.
std::filesystem::path home_folder() {
  const auto home = variable("HOME");
  if (!home || home->empty() || home->front() != '/') return {};
  return std::filesystem::path{*home};
}

void silence_standard_error() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

int fail_on_settings(const std::string& message) {
  std::cerr << "Error: calendars.json: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace glimra;
  const auto arguments = parse_reader_arguments(
      std::span<const char* const>{argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
  if (!arguments) {
    std::cerr << kReaderUsage << '\n';
    return 2;
  }
  std::ifstream file(arguments->calendars, std::ios::binary);
  if (!file) return fail_on_settings(std::string{"could not read: "} + std::strerror(errno));
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return fail_on_settings("could not read it");
  const auto settings = parse_calendar_settings(text);
  if (!settings) return fail_on_settings(settings.error());

  // libical writes a line to standard error for many a fault of a file it reads; what went wrong
  // is in the document, and glimra keeps its terminal and bars clean.
  silence_standard_error();

  const TimeZone* zone = choose_time_zone(variable("TZ"));
  const IcsReadOptions window{.zone = zone, .from = arguments->from, .to = arguments->to, .me = {}};
  const std::filesystem::path home = home_folder();
  const std::filesystem::path cache_folder = address_cache_folder(
      std::filesystem::path{std::string{variable("XDG_CACHE_HOME").value_or("")}}, home);
  std::vector<CalendarSource> sources;
  for (const CalendarEntry& entry : settings->calendars) {
    std::ranges::move(resolve_calendar_entry(entry, home), std::back_inserter(sources));
  }
  // With --refresh, the copies of addresses older than refreshMinutes are fetched again first,
  // by a program of its own: libcurl is loaded only then.
  std::optional<RefreshFailures> failures;
  if (arguments->refresh && std::ranges::any_of(sources, [](const CalendarSource& source) {
        return source.kind == CalendarKind::Address;
      })) {
    failures = run_fetcher(arguments->calendars);
  }
  // Each source's reading is kept beside the addresses' copies, so that a run after one item of
  // a large folder changed reads that item alone.
  const ReadingCache kept{.folder = cache_folder.parent_path() / "readings",
                          .context = reading_context(window, variable("TZ"))};
  // Without a home or cache folder to name, nothing is kept: never a folder relative to where
  // the reader happens to run.
  const ReadingCache* readings_kept = cache_folder.is_absolute() ? &kept : nullptr;
  std::vector<SourceReading> readings;
  for (const CalendarSource& source : sources) {
    if (source.kind == CalendarKind::Address) {
      readings.push_back(read_address(source, window, cache_folder,
                                      failures ? &*failures : nullptr, readings_kept));
      continue;
    }
    readings.push_back(read_source(source, window, readings_kept));
  }
  const std::string document = calendar_document(readings, zone) + "\n";
  std::fwrite(document.data(), 1, document.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
