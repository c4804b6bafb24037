// The moment of `status --at` on any text: nothing, or a moment that lands, in zones whose clocks
// skip and repeat hours, on the asked wall time or just after a gap, whatever day "today" is.

#include <string>
#include <variant>

#include "fuzz_support.h"
#include "glimra/calendar.h"
#include "glimra/moment_text.h"
#include "glimra/time_text.h"
#include "glimra/time_zone.h"

namespace {

// The wall-clock reading as "YYYY-MM-DDTHH:MM:SS", which orders like the readings themselves for
// the years 0000 to 9999.
std::string wall_reading(const glimra::ZonedTime& time) {
  return glimra::format_local(time, "%Y-%m-%dT%H:%M:%S");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  static const TimeZone* const zones[] = {find_time_zone("Europe/Berlin"),
                                          find_time_zone("America/Santiago"),
                                          find_time_zone("Pacific/Apia"), &TimeZone::utc()};
  for (const TimeZone* zone : zones) fuzz::require(zone != nullptr, "the zones are installed");
  static const Instant clocks[] = {*parse_rfc3339("0000-01-01T00:00:00Z"),
                                   *parse_rfc3339("2011-12-30T10:00:00Z"),
                                   *parse_rfc3339("9999-12-31T23:59:59.999999999Z")};

  const auto moment = parse_moment_text(fuzz::as_text(data, size));
  if (!moment) return 0;
  for (const TimeZone* zone : zones) {
    for (const Instant clock : clocks) {
      const ZonedTime placed = resolve_moment(*moment, zone, clock);
      if (const Instant* instant = std::get_if<Instant>(&*moment)) {
        fuzz::require(placed.get_sys_time() == *instant, "an instant stays where it is");
        continue;
      }
      const LocalMoment& local = std::get<LocalMoment>(*moment);
      const date::year_month_day day = local.day.value_or(local_date(ZonedTime{zone, clock}));
      const date::local_seconds asked = date::local_days{day} + local.time_of_day;
      const date::local_seconds shown =
          date::floor<std::chrono::seconds>(placed.get_local_time());
      fuzz::require(!wall_reading(placed).empty(), "the moment can be written");
      // A skipped time moves forward to the gap's end. Only a gap longer than the walk through it
      // (Apia skipped 2011-12-30 whole) falls back to reading the wall time as UTC, as the day's
      // bounds do.
      const auto walk_end = date::floor<std::chrono::minutes>(asked) + std::chrono::minutes{180};
      if (zone->get_info(walk_end).result == date::local_info::nonexistent) continue;
      fuzz::require(shown >= asked, "a wall time never moves back");
      fuzz::require(shown - asked <= std::chrono::hours{3}, "a wall time moves by a gap at most");
    }
  }
  return 0;
}
