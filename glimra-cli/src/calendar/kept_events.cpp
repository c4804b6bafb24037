#include "calendar/kept_events.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "glimra/tab_fields.h"

namespace glimra {
namespace {

// Start, end, flags, title, calendar, key, url, description, meeting, private.
constexpr std::size_t kFieldCount = 10;

// An optional text: empty for none, else "=" and the text, so that an empty text is not none.
void append_optional(std::string& out, const std::optional<std::string>& text) {
  if (!text) return;
  out += '=';
  append_field_text(out, *text);
}

// Some(nothing) for an empty field, some text for "=text", nothing for anything else.
std::optional<std::optional<std::string>> read_optional(std::string_view field) {
  if (field.empty()) return std::optional<std::string>{};
  if (field.front() != '=') return std::nullopt;
  auto text = read_field_text(field.substr(1));
  if (!text) return std::nullopt;
  return std::optional<std::string>{std::move(*text)};
}

std::optional<std::int64_t> read_integer(std::string_view field) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// The start and end of a line, read from its first two fields alone.
std::optional<std::pair<MillisInstant, MillisInstant>> read_times(std::string_view line) {
  const std::size_t first = line.find('\t');
  const std::size_t second = line.find('\t', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto start = read_integer(line.substr(0, first));
  const auto end = read_integer(line.substr(first + 1, second - first - 1));
  if (!start || !end || *end <= *start) return std::nullopt;
  using std::chrono::milliseconds;
  return std::pair{MillisInstant{milliseconds{*start}}, MillisInstant{milliseconds{*end}}};
}

std::optional<CalendarEvent> read_line(std::string_view line, const TimeZone* zone) {
  std::string_view fields[kFieldCount];
  std::size_t count = 0;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find('\t', at);
    if (count == kFieldCount) return std::nullopt;
    fields[count++] = line.substr(at, tab == std::string_view::npos ? tab : tab - at);
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  if (count != kFieldCount) return std::nullopt;
  const auto start = read_integer(fields[0]);
  const auto end = read_integer(fields[1]);
  const std::string_view flags = fields[2];
  auto title = read_field_text(fields[3]);
  auto calendar = read_optional(fields[4]);
  auto key = read_field_text(fields[5]);
  auto url = read_optional(fields[6]);
  auto description = read_optional(fields[7]);
  auto meeting_url = read_optional(fields[8]);
  if (!start || !end || *end <= *start || flags.size() != 2 || !title || !calendar || !key ||
      !url || !description || !meeting_url || fields[9].size() != 1) {
    return std::nullopt;
  }
  const auto flag = [](char c) -> std::optional<bool> {
    if (c == '0' || c == '1') return c == '1';
    return std::nullopt;
  };
  const auto free = flag(flags[0]);
  const auto all_day = flag(flags[1]);
  const auto is_private = flag(fields[9][0]);
  if (!free || !all_day || !is_private) return std::nullopt;
  using std::chrono::milliseconds;
  return CalendarEvent{.title = std::move(*title),
                       .description = std::move(*description),
                       .editUrl = std::nullopt,
                       .start = ZonedMillis{zone, MillisInstant{milliseconds{*start}}},
                       .end = ZonedMillis{zone, MillisInstant{milliseconds{*end}}},
                       .id = 0,
                       .calendar = std::move(*calendar),
                       .url = std::move(*url),
                       .key = std::move(*key),
                       .free = *free,
                       .all_day = *all_day,
                       .meeting_url = std::move(*meeting_url),
                       .is_private = *is_private};
}

}  // namespace

std::string encode_kept_events(const std::vector<CalendarEvent>& events) {
  std::string out;
  for (const CalendarEvent& event : events) {
    out += std::to_string(event.start.get_sys_time().time_since_epoch().count());
    out += '\t';
    out += std::to_string(event.end.get_sys_time().time_since_epoch().count());
    out += '\t';
    out += event.free ? '1' : '0';
    out += event.all_day ? '1' : '0';
    out += '\t';
    append_field_text(out, event.title);
    out += '\t';
    append_optional(out, event.calendar);
    out += '\t';
    append_field_text(out, event.key);
    out += '\t';
    append_optional(out, event.url);
    out += '\t';
    append_optional(out, event.description);
    out += '\t';
    append_optional(out, event.meeting_url);
    out += '\t';
    out += event.is_private ? '1' : '0';
    out += '\n';
  }
  return out;
}

std::optional<std::vector<CalendarEvent>> decode_kept_events(std::string_view text,
                                                             const TimeZone* zone) {
  return decode_kept_events(text, zone, MillisInstant::min(), MillisInstant::max());
}

std::optional<std::vector<CalendarEvent>> decode_kept_events(std::string_view text,
                                                             const TimeZone* zone,
                                                             MillisInstant from, MillisInstant to) {
  std::vector<CalendarEvent> events;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short: not all of it is here
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const auto times = read_times(line);
    if (!times) return std::nullopt;
    if (times->first >= to || times->second <= from) continue;
    auto event = read_line(line, zone);
    if (!event) return std::nullopt;
    events.push_back(std::move(*event));
  }
  return events;
}

}  // namespace glimra
