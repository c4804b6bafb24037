// The calendar tool's output on any text: a list or nothing, never a crash, and every event kept
// ends strictly after it starts, with its position in time between 0 and 1.

#include "calendar/calendar_events.h"
#include "fuzz_support.h"
#include "glimra/time_text.h"
#include "glimra/time_zone.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  // A zone with daylight saving time and an offset that is not whole hours in its history.
  static const TimeZone* const zone = find_time_zone("Europe/Berlin");
  fuzz::require(zone != nullptr, "Europe/Berlin is installed");
  const auto events = parse_calendar_output(fuzz::as_text(data, size), zone);
  if (!events) return 0;
  for (const CalendarEvent& event : *events) {
    fuzz::require(event.start.get_sys_time() < event.end.get_sys_time(), "start before end");
    // "Now" at the ends of the calendar and at the event's own ends.
    const std::vector<Instant> nows{
        *parse_rfc3339("0000-01-01T00:00:00Z"), *parse_rfc3339("9999-12-31T23:59:59.999999999Z"),
        Instant{event.start.get_sys_time()}, Instant{event.end.get_sys_time()}};
    for (const Instant& now : nows) {
      const double elapsed = event_elapsed(event, now);
      fuzz::require(elapsed >= 0.0 && elapsed <= 1.0, "elapsed between 0 and 1");
    }
    fuzz::require(!format_rfc3339(event.start).empty(), "the start can be written");
    fuzz::require(!format_rfc3339(event.end).empty(), "the end can be written");
    (void)event_row_key(event);
  }
  (void)find_current_event(*events, Instant{});
  return 0;
}
