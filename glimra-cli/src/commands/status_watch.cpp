#include "commands/status_watch.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "calendar/event_source.h"
#include "commands/line_changes.h"
#include "commands/status_report.h"
#include "glimra/config_store.h"
#include "glimra/settings_reload.h"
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

Line line_at(const std::expected<Settings, std::string>& settings,
             const std::vector<CalendarEvent>& events, const ZonedTime& now) {
  if (!settings) return {render_waybar_error(settings.error()), std::nullopt};
  const auto snapshot = compute_snapshot(*settings, now);
  if (!snapshot) return {render_waybar_error(snapshot.error()), std::nullopt};
  const CalendarEvent* current = find_current_event(events, now.get_sys_time());
  StatusText line = render_status_waybar({*settings, *snapshot, current, now, now});
  if (line.error) return {render_waybar_error(*line.error), std::nullopt};
  return {std::move(line.text), next_line_change(*settings, *snapshot, events)};
}

// One write(2) for the whole line, so that the reader never sees half of it; false when the
// reader has gone.
bool write_line(std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The earlier of two optional moments.
std::optional<SteadyClock::time_point> earlier(std::optional<SteadyClock::time_point> a,
                                               std::optional<SteadyClock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::expected<void, std::string> watch_status(const std::filesystem::path& path,
                                              const Environment& environment) {
#if defined(__GLIBC__)
  // Each calendar worker would otherwise get a malloc arena of its own, and a watch lives for
  // days: one arena keeps its resident memory at that of a one-shot status.
  mallopt(M_ARENA_MAX, 1);
#endif
  auto wakeup = Wakeup::open(STDOUT_FILENO);
  if (!wakeup) return std::unexpected(wakeup.error());
  Wakeup& sleeper = **wakeup;

  // The first load may create the file and its folder, which the file watch needs.
  std::expected<Settings, std::string> settings = ConfigStore::load_or_initialise(path);
  SettingsReloader reloader(path);
  const bool files_watched = sleeper.watch_file(path);
  for (const char* zone_file : kZoneFiles) sleeper.watch_file(zone_file);

  const std::optional<std::string> tz = environment("TZ");
  // The calendar worker may outlive the watch, so it shares the zone and keeps its own copy of
  // the environment.
  const auto zone = std::make_shared<std::atomic<const TimeZone*>>(choose_time_zone(tz));
  EventFetcher fetcher([zone, environment, nudge = sleeper.notifier()](
                           std::promise<std::vector<CalendarEvent>> channel) {
    run_event_worker(std::move(channel), zone->load(), environment);
    nudge();
  });
  std::vector<CalendarEvent> events;
  fetcher.start_if_due(SteadyClock::now());
  std::optional<SteadyClock::time_point> next_look =
      files_watched ? std::nullopt : std::optional(SteadyClock::now() + kReloadInterval);

  std::string shown;
  for (;;) {
    const ZonedTime now = local_now(zone->load());
    Line line = line_at(settings, events, now);
    if (line.text != shown) {
      if (!write_line(line.text)) return {};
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
    }
    // After a resume or a clock step the list may be hours old; its window moves with the date.
    if (woken.clock_changed) fetcher.make_due();
    if (auto arrived = fetcher.take_result()) events = std::move(*arrived);
    fetcher.start_if_due(tick, kFetchEarly);
  }
}

}  // namespace glimra
