#include "commands/status_watch.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "calendar/event_source.h"
#include "commands/i3bar_blocks.h"
#include "commands/line_changes.h"
#include "commands/status_report.h"
#include "commands/status_template.h"
#include "glimra/config_store.h"
#include "glimra/settings_reload.h"
#include "glimra/time_zone.h"
#include "system/wakeup.h"

namespace glimra {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Without file watches the settings file is looked at this often, as the interactive view does.
constexpr auto kReloadInterval = std::chrono::milliseconds{500};
constexpr auto kShortestCheck = std::chrono::milliseconds{50};
// Every wake costs about as much as the work it does, so a calendar fetch due within this long
// starts at a wake for a new line instead of waking the watch on its own.
constexpr auto kFetchEarly = std::chrono::seconds{60};

// The system's zone files: replacing them (as `timedatectl set-timezone` does) changes the zone
// of a watch that TZ does not fix.
constexpr const char* kZoneFiles[] = {"/etc/localtime", "/etc/timezone"};

// A line and the moment it can next change; no moment for the error line, which only a file
// can change.
struct Line {
  std::string text;
  std::optional<Instant> next_change;
};

// The line shown instead when the settings do not load or show nothing the line can be made of.
std::string error_line(const command::WatchStatus& request, std::string_view message) {
  switch (request.format) {
    case WatchFormat::Waybar:
      break;
    case WatchFormat::Template:
      return render_template_error(message);
    case WatchFormat::I3bar:
      return render_i3bar_error(message);
  }
  return render_waybar_error(message);
}

Line line_at(const command::WatchStatus& request,
             const std::expected<Settings, std::string>& settings,
             const std::vector<CalendarEvent>& events, const EventDisplay& display,
             const ZonedTime& now) {
  if (!settings) return {error_line(request, settings.error()), std::nullopt};
  const auto snapshot = compute_snapshot(*settings, now);
  if (!snapshot) return {error_line(request, snapshot.error()), std::nullopt};
  const StatusInputs inputs{.settings = *settings,
                            .snapshot = *snapshot,
                            .current_event = find_current_event(events, now.get_sys_time()),
                            .now = now,
                            .printed_at = now,
                            .next_event = find_next_event(events, now.get_sys_time()),
                            .display = display};
  const auto next_change = [&](const ShownParts& shown) {
    return next_line_change(shown, *settings, *snapshot, events);
  };
  switch (request.format) {
    case WatchFormat::Waybar:
      break;
    case WatchFormat::Template:
      return {render_status_template(request.line_template, inputs),
              next_change(template_shown_parts(request.line_template, inputs))};
    case WatchFormat::I3bar:
      return {render_i3bar_blocks(inputs), next_change(i3bar_shown_parts(inputs))};
  }
  StatusText line = render_status_waybar(inputs);
  if (line.error) return {error_line(request, *line.error), std::nullopt};
  return {std::move(line.text), next_change(waybar_shown_parts(inputs))};
}

// The zone file a TZ value names, which the watch reads again when it is replaced (a tzdata
// upgrade) or, for a link, retargeted. A value that turns out to be a rule names no file there,
// and watching for one costs nothing.
std::optional<std::filesystem::path> zone_file_of_tz(std::optional<std::string_view> tz) {
  if (!tz) return std::nullopt;
  std::string_view value = *tz;
  if (value.starts_with(':')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  if (value.starts_with('/')) return std::filesystem::path{value};
  return std::filesystem::path{kZoneFolder} / value;
}

// The earlier of two optional moments.
std::optional<SteadyClock::time_point> earlier(std::optional<SteadyClock::time_point> a,
                                               std::optional<SteadyClock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// calendars.json and every file and folder it names, so that an edit shows within a second. Run
// again after a change, it adds what calendars.json names now and was not watched yet.
void watch_calendar_files(Wakeup& sleeper, const std::filesystem::path& path,
                          const Environment& environment, std::set<std::filesystem::path>& watched) {
  const std::filesystem::path calendars_file = calendar_settings_path(path);
  if (watched.insert(calendars_file).second) sleeper.watch_file(calendars_file);
  const auto settings = load_calendar_settings(calendars_file);
  if (!settings || !*settings) return;
  for (const CalendarSource& source : resolve_calendar_sources(**settings, environment)) {
    if (source.kind == CalendarKind::Address || !watched.insert(source.location).second) continue;
    // A sync adds, renames and removes a folder's items: every entry of the folder counts.
    if (source.kind == CalendarKind::Folder) {
      sleeper.watch_folder_contents(source.location);
    } else {
      sleeper.watch_file(source.location);
    }
  }
}

}  // namespace

std::expected<void, std::string> watch_status(const std::filesystem::path& path,
                                              const command::WatchStatus& request,
                                              const Environment& environment) {
#if defined(__GLIBC__)
  // Each calendar worker would otherwise get a malloc arena of its own, and a watch lives for
  // days: one arena keeps its resident memory at that of a one-shot status.
  mallopt(M_ARENA_MAX, 1);
#endif
  auto wakeup = Wakeup::open(fileno(stdout));
  if (!wakeup) return std::unexpected(wakeup.error());
  Wakeup& sleeper = **wakeup;

  // The first load may create the file and its folder, which the file watch needs.
  std::expected<Settings, std::string> settings = ConfigStore::load_or_initialise(path);
  SettingsReloader reloader(path);
  const bool files_watched = sleeper.watch_file(path);
  for (const char* zone_file : kZoneFiles) sleeper.watch_file(zone_file);
  const std::optional<std::string> tz = environment("TZ");
  if (const auto tz_file = zone_file_of_tz(tz)) sleeper.watch_file(*tz_file);
  // The calendar worker may outlive the watch, so it shares the zone and keeps its own copy of
  // the environment.
  const auto zone = std::make_shared<std::atomic<const TimeZone*>>(choose_time_zone(tz));
  const CalendarLookup lookup{.settings_path = path,
                              .environment = environment,
                              .refresh = AddressRefresh::BeforeReading};
  std::set<std::filesystem::path> calendar_files;
  watch_calendar_files(sleeper, path, environment, calendar_files);
  std::string calendars_seen = calendar_files_identity(lookup);
  EventDisplay display = event_display(path);
  EventFetcher fetcher([zone, lookup, nudge = sleeper.notifier()](
                           std::promise<std::vector<CalendarEvent>> channel) {
    run_event_worker(std::move(channel), zone->load(), lookup);
    nudge();
  });
  fetcher.set_interval(EventFetcher::interval_for(lookup));
  std::vector<CalendarEvent> events;
  fetcher.start_if_due(SteadyClock::now());
  std::optional<SteadyClock::time_point> next_look =
      files_watched ? std::nullopt : std::optional(SteadyClock::now() + kReloadInterval);

  // The i3bar protocol's header and the opening of its endless array go out with the first
  // line, and every later line continues the array.
  const bool i3bar = request.format == WatchFormat::I3bar;
  std::string before_line{i3bar ? kI3barOpening : std::string_view{}};
  std::string shown;
  for (;;) {
    const ZonedTime now = local_now(zone->load());
    Line line = line_at(request, settings, events, display, now);
    if (line.text != shown) {
      // The whole line in one call, so that the reader never takes half of it for a line.
      const auto delivered = sleeper.write_output(before_line + line.text);
      if (!delivered) return std::unexpected("could not write the report: " + delivered.error());
      if (*delivered == Delivery::Ended) return {};
      before_line = i3bar ? kI3barBetween : std::string_view{};
      shown = std::move(line.text);
    }

    const auto deadline = line.next_change
                              ? std::chrono::time_point_cast<Wakeup::Clock::duration>(
                                    *line.next_change)
                              : Wakeup::Clock::time_point::max();
    // A fetch that could not be started is tried again soon, not in a tight loop.
    auto check = earlier(fetcher.next_start(), next_look);
    if (check) check = std::max(*check, SteadyClock::now() + kShortestCheck);
    // Other files of the watched folders (all of /etc, say) wake the poll too; those wakes go
    // straight back to sleep.
    Wakening woken;
    do {
      woken = sleeper.wait(deadline, check, now.get_sys_time());
    } while (!woken.deadline && !woken.clock_changed && !woken.terminate && !woken.refresh &&
             !woken.output_gone && !woken.file_changed && !woken.nudged &&
             (!check || SteadyClock::now() < *check));
    if (woken.terminate || woken.output_gone) return {};

    if (woken.file_changed || woken.clock_changed || woken.refresh) {
      zone->store(choose_time_zone(tz));
    }
    const SteadyClock::time_point tick = SteadyClock::now();
    const bool look = woken.file_changed || (next_look && tick >= *next_look);
    // A calendar file may have changed; the settings file or a zone file changing alone fetches
    // nothing, as before calendars.json.
    if (woken.file_changed) {
      watch_calendar_files(sleeper, path, environment, calendar_files);
      std::string identity = calendar_files_identity(lookup);
      if (identity != calendars_seen) {
        fetcher.make_due();
        fetcher.set_interval(EventFetcher::interval_for(lookup));
      }
      calendars_seen = std::move(identity);
    }
    if (woken.refresh) {
      // Read the file even when it looks the same: the user asked for it.
      reloader = SettingsReloader(path);
      fetcher.make_due();
    }
    if (look || woken.refresh) {
      auto reloaded = reloader.reload();
      if (!reloaded) {
        settings = std::unexpected(std::move(reloaded.error()));
      } else if (*reloaded) {
        settings = std::move(**reloaded);
      }
      if (next_look) next_look = tick + kReloadInterval;
      display = event_display(path);
    }
    // After a resume or a clock step the list may be hours old; its window moves with the date.
    if (woken.clock_changed) fetcher.make_due();
    if (auto arrived = fetcher.take_result()) events = std::move(*arrived);
    fetcher.start_if_due(tick, kFetchEarly);
  }
}

}  // namespace glimra
