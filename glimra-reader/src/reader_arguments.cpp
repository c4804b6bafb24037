/*
 * Walks the command line once and fills one optional for each option that takes a value, so an
 * option already filled is refused as a repeat and one still empty at the end as missing.
 */
#include "reader_arguments.h"

#include "glimra/time_text.h"

namespace glimra {

std::optional<ReaderArguments> parse_reader_arguments(std::span<const char* const> arguments) {
  ReaderArguments parsed;
  std::optional<std::string> calendars;
  std::optional<MillisInstant> from;
  std::optional<MillisInstant> to;
  bool refresh = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view flag = arguments[i];
    // A second --refresh falls through and is taken for a flag with a value, which no branch below
    // accepts.
    if (flag == "--refresh" && !refresh) {
      refresh = true;
      continue;
    }
    if (i + 1 == arguments.size()) return std::nullopt;
    const std::string_view value = arguments[++i];
    if (flag == "--calendars" && !calendars && !value.empty()) {
      calendars = std::string{value};
    } else if (flag == "--from" && !from) {
      from = parse_rfc3339_millis(value);
      if (!from) return std::nullopt;
    } else if (flag == "--to" && !to) {
      to = parse_rfc3339_millis(value);
      if (!to) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // A window that ends at the instant it starts is accepted; being half open, it is empty.
  if (!calendars || !from || !to || *to < *from) return std::nullopt;
  return ReaderArguments{.calendars = *calendars, .from = *from, .to = *to, .refresh = refresh};
}

}  // namespace glimra
