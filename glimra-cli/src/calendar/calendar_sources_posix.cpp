/*
 * Gathers the events of the calendars named in calendars.json, from a kept answer where one fits
 * and from a run of the reader otherwise. calendar_events leads: it loads the settings, resolves
 * the sources, has stale addresses fetched, and only then computes the cache key and looks for the
 * kept answer. A new answer is stored under that key for later runs. Each failure on the way ends
 * in an empty list; only load_calendar_settings tells what was wrong.
 */
#include "calendar/calendar_sources.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "calendar/calendar_cache.h"
#include "calendar/event_source.h"
#include "calendar/kept_events.h"
#include "glimra/private_file.h"

namespace glimra {
namespace {

bool has_address(const std::vector<CalendarSource>& sources) {
  return std::ranges::any_of(sources, [](const CalendarSource& source) {
    return source.kind == CalendarKind::Address;
  });
}

// The calendar reader, looked for the first time it is needed: a kept answer serves without it,
// and a status run has no time to spare.
class ReaderLookup {
 public:
  explicit ReaderLookup(const std::filesystem::path& own_program) : own_program_(own_program) {}
  const std::optional<std::filesystem::path>& operator()() {
    if (!reader_) reader_ = find_calendar_reader(own_program_);
    return *reader_;
  }

 private:
  // A reference, so the path must outlive this object. calendar_events passes a field of its
  // lookup, which lives through the whole call.
  const std::filesystem::path& own_program_;
  // The outer optional tells whether the search was made, the inner one what it found. A search
  // that found nothing is therefore remembered too and not repeated.
  std::optional<std::optional<std::filesystem::path>> reader_;
};

// Starts the addresses' fetch when due: in the background, or waited for.
void refresh_addresses(ReaderLookup& reader, const std::filesystem::path& calendars_file,
                       const ReadingWindow& window, const CalendarSettings& settings,
                       const std::filesystem::path& cache_folder, AddressRefresh refresh) {
  const std::filesystem::path marker = cache_folder / "addresses-refreshed";
  // The reader is looked for only once a fetch is due. When it is missing, the marker stays
  // untouched.
  if (!address_refresh_due(marker, settings.refresh_minutes) || !reader()) return;
  // Marked before the command starts and not after it succeeds, so a fetch that fails leaves the
  // same mark as one that works.
  mark_address_refresh(marker);
  // This run serves only to fetch the addresses: both branches below drop its output, and
  // calendar_events gets the events by a separate run without --refresh.
  const ProcessCommand command{reader()->string(),
                               calendar_reader_arguments(calendars_file, window, true)};
  if (refresh == AddressRefresh::InBackground) {
    (void)start_detached(command);
    return;
  }
  (void)run_capturing_output(command, kCalendarRefreshLimits);
}

}  // namespace

// There are three results: an error text, an empty optional when the stat fails, and the settings.
// Callers test the outer value before the inner one.
CalendarSettingsRead load_calendar_settings(const std::filesystem::path& calendars_file) {
  // One stat and one read: a status run reads this file every time. (A file stream would also
  // set up the C++ locales, a tenth of such a run.)
  struct stat status{};
  if (::stat(calendars_file.c_str(), &status) != 0) return std::nullopt;
  // Tested before the file is opened, since opening a named pipe for reading could wait for a
  // writer without end.
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(std::string{"calendars.json: not a regular file"});
  }
  // st_size is signed and the limit is not, hence the cast. A file of exactly 1 MiB still passes.
  if (static_cast<std::uintmax_t>(status.st_size) > kCalendarSettingsSizeLimit) {
    return std::unexpected(std::string{"calendars.json: larger than 1 MiB"});
  }
  auto text = read_whole_file(calendars_file);
  if (!text) return std::unexpected(std::string{"calendars.json: cannot be read"});
  // It may have grown since the stat.
  if (text->size() > kCalendarSettingsSizeLimit) text->resize(kCalendarSettingsSizeLimit);
  auto settings = parse_calendar_settings(*text);
  if (!settings) return std::unexpected(fmt::format("calendars.json: {}", settings.error()));
  return std::optional<CalendarSettings>{std::move(*settings)};
}

std::vector<CalendarSource> resolve_calendar_sources(const CalendarSettings& settings,
                                                     const Environment& environment) {
  const auto home = absolute_path_variable(environment, "HOME", Platform::Linux);
  std::vector<CalendarSource> sources;
  for (const CalendarEntry& entry : settings.calendars) {
    // Without a home, "~" names nothing rather than a folder relative to wherever glimra runs.
    if (!home && entry.path && entry.path->starts_with('~')) continue;
    // The "/" is used only without a home, and by then the entries that start with "~" have been
    // skipped. One entry may give several sources.
    for (CalendarSource& source : resolve_calendar_entry(entry, home.value_or("/"))) {
      sources.push_back(std::move(source));
    }
  }
  return sources;
}

std::optional<std::chrono::minutes> address_refresh_interval(const CalendarLookup& lookup) {
  if (lookup.settings_path.empty()) return std::nullopt;
  const auto settings = load_calendar_settings(calendar_settings_path(lookup.settings_path));
  if (!settings || !*settings ||
      !has_address(resolve_calendar_sources(**settings, lookup.environment))) {
    return std::nullopt;
  }
  return std::chrono::minutes{(*settings)->refresh_minutes};
}

std::string calendar_files_identity(const CalendarLookup& lookup) {
  if (lookup.settings_path.empty()) return {};
  const std::filesystem::path calendars_file = calendar_settings_path(lookup.settings_path);
  const auto settings = load_calendar_settings(calendars_file);
  std::vector<CalendarSource> sources;
  // When calendars.json does not read, the source list stays empty but the file itself still goes
  // into the identity, so the caller gets a value to compare either way.
  if (settings && *settings) sources = resolve_calendar_sources(**settings, lookup.environment);
  return calendar_sources_identity(calendars_file, sources,
                                   glimra_cache_folder(lookup.environment).value_or(""));
}

std::vector<CalendarEvent> calendar_events(const ZonedTime& now, const CalendarLookup& lookup) {
  if (lookup.settings_path.empty()) return {};
  const std::filesystem::path calendars_file = calendar_settings_path(lookup.settings_path);
  const CalendarSettingsRead settings = lookup.calendar_settings
                                            ? *lookup.calendar_settings
                                            : load_calendar_settings(calendars_file);
  // Three cases end here: a file with a fault, no file, and a file that lists no calendars.
  if (!settings || !*settings || (*settings)->calendars.empty()) return {};

  const std::vector<CalendarSource> sources = resolve_calendar_sources(**settings, lookup.environment);
  const ReadingWindow window = window_around(now);
  const auto cache_folder = glimra_cache_folder(lookup.environment);
  ReaderLookup reader(lookup.own_program);
  // Without a cache folder there is no place for the marker, so nothing is fetched; the reader
  // then runs on each call, as no answer can be kept either.
  if (cache_folder && has_address(sources)) {
    refresh_addresses(reader, calendars_file, window, **settings, *cache_folder, lookup.refresh);
  }

  std::optional<std::vector<CalendarEvent>> kept;
  std::string key;
  std::filesystem::path cache_file;
  if (cache_folder) {
    // Computed after the refresh above, so that a fetch that was waited for has ended before the
    // sources are looked at.
    key = calendar_cache_key(window, lookup.environment("TZ"), calendars_file, sources, *cache_folder);
    cache_file = calendar_cache_file(*cache_folder, calendars_file);
    // The all-day setting goes along because the choice is made inside this call: an all-day event
    // chosen there and erased below would leave its place empty. When nothing usable is kept, the
    // code below returns the full list even for Shown, so callers must still choose from what they
    // get.
    if (lookup.wanted == EventsWanted::Shown) {
      kept = read_shown_cached_events(cache_file, key, now.get_time_zone(), now.get_sys_time(),
                                      (*settings)->all_day_events);
    } else if (const auto answer = read_cached_answer(cache_file, key)) {
      kept = decode_kept_events(*answer, now.get_time_zone());
    }
  }
  if (!kept) {
    if (!reader()) return {};
    // The false leaves out --refresh, so this run gets the calendar tool's shorter limit of 10 s
    // and not the 90 s of a fetching run.
    auto run = run_calendar_reader(*reader(), calendars_file, window, false, kCalendarToolLimits);
    if (!run) return {};
    auto reading = parse_reader_output(*run, now.get_time_zone());
    if (!reading) return {};
    kept = std::move(reading->events);
    // The whole answer is kept, all-day events included, since the filter below is applied to kept
    // and new events alike. It must be encoded before the list is moved away.
    if (cache_folder) keep_answer(cache_file, key, encode_kept_events(*kept));
  }
  std::vector<CalendarEvent> events = std::move(*kept);
  if (!(*settings)->all_day_events) {
    std::erase_if(events, [](const CalendarEvent& event) { return event.all_day; });
  }
  return events;
}

}  // namespace glimra
