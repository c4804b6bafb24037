// The "HH:MM" reader on any text: minutes from 0 to 1439 or one of its three messages, and the
// minutes written back as "HH:MM" read as the same minutes.

#include <fmt/format.h>

#include "fuzz_support.h"
#include "glimra/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  const std::string_view text = fuzz::as_text(data, size);
  const auto minutes = parse_wall_time(text);
  if (!minutes) {
    const std::string& message = minutes.error();
    fuzz::require(message == fmt::format("invalid time {}; expected HH:MM", text) ||
                      message == fmt::format("invalid hour in {}", text) ||
                      message == fmt::format("invalid minute in {}", text),
                  "one of the three messages");
    return 0;
  }
  fuzz::require(*minutes >= 0 && *minutes < 24 * 60, "minutes of one day");
  const auto again = parse_wall_time(fmt::format("{:02}:{:02}", *minutes / 60, *minutes % 60));
  fuzz::require(again == minutes, "the written time reads back");
  return 0;
}
