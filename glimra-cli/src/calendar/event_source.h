#pragma once

// Finding and running the calendar tool. Every failure (no tool, a failing tool, unreadable
// output) gives an empty list: the events are extra information, never a reason to fail.

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_events.h"
#include "calendar/calendar_sources.h"
#include "system/environment.h"
#include "system/platform.h"
#include "system/process.h"

namespace glimra {

// How long the calendar tool may take and how much it may write. Past either it is ended with
// every process it started and the list is empty: a tool that hangs or floods costs a status bar
// its event, not a pile of waiting glimras, and a watch or the view fetches again later. A real
// answer is a few kilobytes, in well under a second.
inline constexpr std::chrono::seconds kCalendarToolTimeLimit{10};
inline constexpr std::size_t kCalendarToolOutputLimit = 1024 * 1024;
inline constexpr CaptureLimits kCalendarToolLimits{.time_limit = kCalendarToolTimeLimit,
                                                   .output_limit = kCalendarToolOutputLimit};

// The places the tool is looked for, in order: ~/.local/bin/yat (when HOME is an absolute path),
// the two usual Homebrew folders, then every PATH entry (split the platform's way).
std::vector<std::string> calendar_tool_candidates(const Environment& environment,
                                                  Platform platform);

// Runs the first candidate that is an existing file with the window around `now` and waits for
// it, within `limits`. HOME and PATH come from `environment`.
std::vector<CalendarEvent> fetch_events(const ZonedTime& now, const Environment& environment,
                                        Platform platform = build_platform(),
                                        const CaptureLimits& limits = kCalendarToolLimits);

// The tool's events and those of calendars.json's calendars, as one list.
std::vector<CalendarEvent> fetch_all_events(const ZonedTime& now, const CalendarLookup& lookup);

// The body of a background fetch: reads the clock in `zone`, fetches, and sends the list as the
// single message. A receiver that has gone away simply never sees it.
void run_event_worker(std::promise<std::vector<CalendarEvent>> channel, const TimeZone* zone,
                      const CalendarLookup& lookup);

// One calendar fetch at a time on its own thread, 300 s between starts (less when calendars.json
// asks its addresses to be refreshed more often), never waited for: a slow tool must never hold
// up the view or the status line, and the time limit above ends a hanging one, so that the next
// fetch can start.
class EventFetcher {
 public:
  using Clock = std::chrono::steady_clock;
  using Worker = std::function<void(std::promise<std::vector<CalendarEvent>>)>;
  static constexpr std::chrono::seconds kInterval{300};

  explicit EventFetcher(Worker worker);

  // kInterval, or calendars.json's `refreshMinutes` when it names an address and asks for less:
  // the view and a watch are what refresh the addresses.
  static Clock::duration interval_for(const CalendarLookup& lookup);
  void set_interval(Clock::duration interval) { interval_ = interval; }

  // Starts a fetch when none is under way and the last one started at least the interval ago,
  // or `early` less than that (at most half of it): a caller that is awake anyway may start a
  // fetch that would soon wake it on its own.
  void start_if_due(Clock::time_point now, Clock::duration early = Clock::duration::zero());
  // The next start_if_due starts a fetch as soon as none is under way, whenever the last began.
  void make_due() { last_start_.reset(); }
  // When start_if_due will next start one; absent while a fetch is under way.
  std::optional<Clock::time_point> next_start() const;
  // The list, once it has arrived; never blocks.
  std::optional<std::vector<CalendarEvent>> take_result();
  bool under_way() const { return receiver_.has_value(); }

 private:
  Worker worker_;
  std::optional<std::future<std::vector<CalendarEvent>>> receiver_;
  std::optional<Clock::time_point> last_start_;
  Clock::duration interval_ = kInterval;
};

}  // namespace glimra
