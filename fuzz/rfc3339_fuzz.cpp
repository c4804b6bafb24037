// The RFC 3339 reader on any text, and the writer's text read back: in UTC the instant comes back
// exactly; in a zone whose offset at that instant has no seconds, too.

#include "fuzz_support.h"
#include "glimra/time_text.h"
#include "glimra/time_zone.h"

namespace {

void require_round_trip(const glimra::TimeZone* zone, glimra::Instant instant) {
  using namespace glimra;
  const ZonedTime zoned{zone, instant};
  const std::string text = format_rfc3339(zoned);
  const auto again = parse_rfc3339(text);
  fuzz::require(again.has_value(), "the writer's text reads back");
  // Offsets with seconds (local mean time of old dates) are written to the nearest minute.
  if (zoned.get_info().offset % std::chrono::minutes{1} == std::chrono::seconds{0}) {
    fuzz::require(*again == instant, "the instant survives writing and reading");
  } else {
    const auto difference = *again > instant ? *again - instant : instant - *again;
    fuzz::require(difference <= std::chrono::seconds{30}, "only the offset's seconds are lost");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  static const TimeZone* const utc = &TimeZone::utc();
  static const TimeZone* const berlin = find_time_zone("Europe/Berlin");
  fuzz::require(berlin != nullptr, "Europe/Berlin is installed");
  const auto instant = parse_rfc3339(fuzz::as_text(data, size));
  if (!instant) return 0;
  require_round_trip(utc, *instant);
  require_round_trip(berlin, *instant);
  return 0;
}
