#include "calendar/calendar_sources.h"

#include <fstream>

#include <fmt/format.h>

#include "calendar/calendar_cache.h"
#include "calendar/event_source.h"
#include "calendar/kept_events.h"

namespace glimra {
namespace {

// At most `limit` bytes of the file, read a block at a time: a status run reads it every time,
// and the file is a few hundred bytes.
std::string read_head(std::ifstream& in, std::uintmax_t limit) {
  std::string text;
  char block[4096];
  while (text.size() < limit && in.read(block, sizeof block).gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (text.size() > limit) text.resize(static_cast<std::size_t>(limit));
  return text;
}

bool has_address(const std::vector<CalendarSource>& sources) {
  return std::ranges::any_of(sources, [](const CalendarSource& source) {
    return source.kind == CalendarKind::Address;
  });
}

// Starts the addresses' fetch when due: in the background, or waited for.
void refresh_addresses(const std::filesystem::path& reader, const std::filesystem::path& calendars_file,
                       const ReadingWindow& window, const CalendarSettings& settings,
                       const std::filesystem::path& cache_folder, AddressRefresh refresh) {
  const std::filesystem::path marker = cache_folder / "addresses-refreshed";
  if (!address_refresh_due(marker, settings.refresh_minutes)) return;
  mark_address_refresh(marker);
  const ProcessCommand command{reader.string(), calendar_reader_arguments(calendars_file, window, true)};
  if (refresh == AddressRefresh::InBackground) {
    (void)start_detached(command);
    return;
  }
  (void)run_capturing_output(command, kCalendarRefreshLimits);
}

}  // namespace

std::expected<std::optional<CalendarSettings>, std::string> load_calendar_settings(
    const std::filesystem::path& calendars_file) {
  std::error_code error;
  const auto status = std::filesystem::status(calendars_file, error);
  if (!std::filesystem::exists(status)) return std::nullopt;
  if (!std::filesystem::is_regular_file(status)) {
    return std::unexpected(std::string{"calendars.json: not a regular file"});
  }
  if (std::filesystem::file_size(calendars_file, error) > kCalendarSettingsSizeLimit) {
    return std::unexpected(std::string{"calendars.json: larger than 1 MiB"});
  }
  std::ifstream in(calendars_file, std::ios::binary);
  if (!in) return std::unexpected(std::string{"calendars.json: cannot be read"});
  auto settings = parse_calendar_settings(read_head(in, kCalendarSettingsSizeLimit));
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
  if (settings && *settings) sources = resolve_calendar_sources(**settings, lookup.environment);
  return calendar_sources_identity(calendars_file, sources,
                                   glimra_cache_folder(lookup.environment).value_or(""));
}

std::vector<CalendarEvent> calendar_events(const ZonedTime& now, const CalendarLookup& lookup) {
  if (lookup.settings_path.empty()) return {};
  const std::filesystem::path calendars_file = calendar_settings_path(lookup.settings_path);
  const auto settings = load_calendar_settings(calendars_file);
  if (!settings || !*settings || (*settings)->calendars.empty()) return {};
  const auto reader = find_calendar_reader(lookup.own_program);
  if (!reader) return {};

  const std::vector<CalendarSource> sources = resolve_calendar_sources(**settings, lookup.environment);
  const ReadingWindow window = window_around(now);
  const auto cache_folder = glimra_cache_folder(lookup.environment);
  if (cache_folder && has_address(sources)) {
    refresh_addresses(*reader, calendars_file, window, **settings, *cache_folder, lookup.refresh);
  }

  std::optional<std::vector<CalendarEvent>> kept;
  std::string key;
  std::filesystem::path cache_file;
  if (cache_folder) {
    key = calendar_cache_key(window, lookup.environment("TZ"), calendars_file, sources, *cache_folder);
    cache_file = calendar_cache_file(*cache_folder, calendars_file);
    if (const auto text = read_cached_answer(cache_file, key)) {
      if (lookup.wanted == EventsWanted::Near) {
        const MillisInstant moment = date::floor<std::chrono::milliseconds>(now.get_sys_time());
        kept = decode_kept_events(*text, now.get_time_zone(), moment, moment + kNearEvents);
      } else {
        kept = decode_kept_events(*text, now.get_time_zone());
      }
    }
  }
  if (!kept) {
    auto run = run_calendar_reader(*reader, calendars_file, window, false, kCalendarToolLimits);
    if (!run) return {};
    auto reading = parse_reader_output(*run, now.get_time_zone());
    if (!reading) return {};
    kept = std::move(reading->events);
    if (cache_folder) keep_answer(cache_file, key, encode_kept_events(*kept));
  }
  std::vector<CalendarEvent> events = std::move(*kept);
  if (!(*settings)->all_day_events) {
    std::erase_if(events, [](const CalendarEvent& event) { return event.all_day; });
  }
  return events;
}

}  // namespace glimra
