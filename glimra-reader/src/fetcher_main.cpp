// glimra-calendar-fetcher: refreshes the copies of calendars.json's addresses that are older than
// its refreshMinutes, run by glimra-calendar-reader --refresh. See address_refresh.h.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "address_refresh.h"
#include "glimra/address_fetch.h"
#include "glimra/calendar_settings.h"

namespace {

// An unset variable gives an empty path, the same as one set to nothing.
std::filesystem::path variable_path(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path{} : std::filesystem::path{value};
}

}  // namespace

// Exits with 2 for wrong arguments and 1 when the settings do not read or the output cannot be
// flushed. An address that fails to refresh does not change the status: it is reported on stdout
// and the loop goes on.
int main(int argc, char** argv) {
  using namespace glimra;
  if (argc != 3 || std::string_view{argv[1]} != "--calendars") {
    std::cerr << "usage: " << kFetcherName << " --calendars FILE\n";
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto settings = parse_calendar_settings(text);
  // A file that did not open leaves `text` empty, so the stream is tested as well as the parsed
  // result.
  if (!file || !settings) {
    std::cerr << "Error: calendars.json does not read\n";
    return 1;
  }
  // HOME counts only as an absolute path, as for glimra itself.
  std::filesystem::path home = variable_path("HOME");
  if (!home.is_absolute()) home.clear();
  const std::filesystem::path cache_folder =
      address_cache_folder(variable_path("XDG_CACHE_HOME"), home);
  const std::chrono::minutes refresh_after{settings->refresh_minutes};
  RefreshFailures failures;
  for (const CalendarEntry& entry : settings->calendars) {
    for (const CalendarSource& source : resolve_calendar_entry(entry, home)) {
      if (source.kind != CalendarKind::Address) continue;
      const auto known = read_address_copy_info(cache_folder, source.address);
      // With refreshMinutes at 15, a copy checked 10 minutes ago is left alone; an address with no
      // known copy is fetched at once.
      if (known && std::chrono::system_clock::now() - known->checked_at < refresh_after) continue;
      const auto refreshed = refresh_address_copy(source.address, cache_folder);
      if (!refreshed) {
        // The key is the file name of the copy, not the address itself.
        failures[address_copy_path(cache_folder, source.address).filename().string()] =
            refreshed.error();
      }
    }
  }
  const std::string out = refresh_failures_text(failures);
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Text may wait in stdout's buffer until this flush, so its result decides the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
