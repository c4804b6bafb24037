#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "glimra/local_time.h"

namespace glimra {

inline constexpr std::string_view kReaderUsage =
    "usage: glimra-calendar-reader --calendars FILE --from INSTANT --to INSTANT [--refresh]";

struct ReaderArguments {
  std::string calendars;  // calendars.json
  MillisInstant from;     // the window, [from, to)
  MillisInstant to;
  bool refresh = false;  // fetch the addresses whose copy is stale first
};

// The arguments after the program's name; nothing when one is missing, repeated, unknown or
// not an RFC 3339 instant, or when the window ends before it starts.
std::optional<ReaderArguments> parse_reader_arguments(std::span<const char* const> arguments);

}  // namespace glimra
