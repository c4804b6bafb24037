// Any bytes as an .ics file: occurrences or a reported error, never a crash or a hang, and every
// occurrence overlaps the window, ends no earlier than it starts and can be written.

#include "fuzz_support.h"
#include "glimra/ics_calendar.h"
#include "glimra/time_text.h"
#include "glimra/time_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  // The day of the change to summer time, in a zone that has one.
  static const TimeZone* const zone = find_time_zone("Europe/Berlin");
  fuzz::require(zone != nullptr, "Europe/Berlin is installed");
  static const IcsReadOptions options{.zone = zone,
                                      .from = *parse_rfc3339_millis("2026-03-29T00:00:00+01:00"),
                                      .to = *parse_rfc3339_millis("2026-03-30T00:00:00+02:00"),
                                      .me = {"ana@example.com"}};
  const auto occurrences = read_ics_text(fuzz::as_text(data, size), options);
  if (!occurrences) {
    fuzz::require(!occurrences.error().empty(), "an error says what is wrong");
    return 0;
  }
  for (const CalendarOccurrence& occurrence : *occurrences) {
    fuzz::require(occurrence.start <= occurrence.end, "start no later than end");
    fuzz::require(occurrence.start < options.to, "starts before the window ends");
    fuzz::require(occurrence.end > options.from || occurrence.start >= options.from,
                  "ends after the window starts");
    fuzz::require(!format_rfc3339(ZonedMillis{zone, occurrence.start}).empty(), "start written");
    fuzz::require(!format_rfc3339(ZonedMillis{zone, occurrence.end}).empty(), "end written");
    fuzz::require(occurrence.key.find('/') != std::string::npos, "a key with its start");
  }
  return 0;
}
