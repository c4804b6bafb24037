/*
 * Picks one meeting address from the calendar events around the current moment and hands it to the
 * system's opener. The choice is kept apart from the clock and the fetching, so it depends on its
 * two arguments alone.
 */
#include "commands/join_command.h"

#include "calendar/event_source.h"
#include "calendar/open_event.h"
#include "glimra/local_time.h"

namespace glimra {

std::optional<std::string> meeting_to_join(const std::vector<CalendarEvent>& events,
                                           const Instant& now) {
  // An event in progress without an address does not end the search; the next event still gets its
  // turn.
  if (const CalendarEvent* current = find_current_event(events, now);
      current && current->meeting_url) {
    return current->meeting_url;
  }
  // A meeting about to start is the one the user means: they join a little early.
  const CalendarEvent* next = find_next_event(events, now);
  // The limit is inclusive: 600 seconds ahead still joins, 601 does not.
  if (next && next->meeting_url && seconds_until_start(*next, now) <= kJoinLead.count() * 60.0) {
    return next->meeting_url;
  }
  return std::nullopt;
}

std::expected<void, std::string> join_meeting(const std::filesystem::path& settings_path,
                                              const Environment& environment) {
  const ZonedTime now = local_now(choose_time_zone(environment("TZ")));
  const std::vector<CalendarEvent> events =
      fetch_all_events(now, {.settings_path = settings_path, .environment = environment});
  const auto meeting = meeting_to_join(events, now.get_sys_time());
  if (!meeting) return std::unexpected(std::string{"nothing to join"});
  return open_event(*meeting);
}

}  // namespace glimra
