#include "calendar/kept_events.h"

#include <algorithm>
#include <array>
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

// What decides whether a line's event can be shown: its times and its two flags.
struct LineTimes {
  MillisInstant start;
  MillisInstant end;
  bool free = false;
  bool all_day = false;
};

// The first three fields of a line alone.
std::optional<LineTimes> read_times(std::string_view line) {
  const std::size_t first = line.find('\t');
  const std::size_t second = line.find('\t', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto start = read_integer(line.substr(0, first));
  const auto end = read_integer(line.substr(first + 1, second - first - 1));
  if (!start || !end || *end <= *start) return std::nullopt;
  // Two flags, each 0 or 1; decode_kept_line checks them again for the lines it reads.
  const std::string_view flags = line.substr(second + 1, 2);
  using std::chrono::milliseconds;
  return LineTimes{.start = MillisInstant{milliseconds{*start}},
                   .end = MillisInstant{milliseconds{*end}},
                   .free = flags.starts_with('1'),
                   .all_day = flags.size() == 2 && flags[1] == '1'};
}

// Calls `each(line)` for every line of `text`; false when a line is cut short or `each` says it
// does not read, which makes the whole text one to read again.
template <typename Each>
bool for_each_line(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;  // cut short: not all of it is here
    if (!each(text.substr(0, end))) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::optional<CalendarEvent> decode_kept_line(std::string_view line, const TimeZone* zone) {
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
  std::vector<CalendarEvent> events;
  const bool readable = for_each_line(text, [&](std::string_view line) {
    auto event = decode_kept_line(line, zone);
    if (event) events.push_back(std::move(*event));
    return event.has_value();
  });
  if (!readable) return std::nullopt;
  return events;
}

ShownLineChooser::ShownLineChooser(const Instant& now, bool with_all_day)
    : at_(date::floor<std::chrono::milliseconds>(now)), with_all_day_(with_all_day) {}

bool ShownLineChooser::add(std::string_view line, std::uint64_t offset, std::uint64_t length) {
  const auto times = read_times(line);
  if (!times) return false;
  if (times->all_day && !with_all_day_) return true;
  const Candidate candidate{
      .timing = {.start = times->start, .end = times->end, .free = times->free},
      .place = {.offset = offset, .length = length}};
  // Each pick is the same over the lines so far as over the pick so far and this line, taken in
  // that order: the rules keep the earlier of equals.
  const auto timing_of = [](const Candidate& each) { return each.timing; };
  const auto keep_better = [&](std::optional<Candidate>& pick, auto choose) {
    const std::array<Candidate, 2> pair{pick.value_or(candidate), candidate};
    if (const Candidate* better = choose(pair, at_, timing_of)) pick = *better;
  };
  keep_better(current_, [](const auto& pair, MillisInstant at, auto timing) {
    return choose_current_event(pair, at, timing);
  });
  keep_better(next_, [](const auto& pair, MillisInstant at, auto timing) {
    return choose_next_event(pair, at, timing);
  });
  return true;
}

std::vector<LinePlace> ShownLineChooser::chosen() const {
  std::vector<LinePlace> places;
  // Never the same line: one has started at the moment, the other has not.
  if (current_) places.push_back(current_->place);
  if (next_) places.push_back(next_->place);
  std::ranges::sort(places, {}, &LinePlace::offset);  // in the order of the text
  return places;
}

std::optional<std::vector<CalendarEvent>> decode_shown_kept_events(std::string_view text,
                                                                   const TimeZone* zone,
                                                                   const Instant& now,
                                                                   bool with_all_day) {
  ShownLineChooser chooser(now, with_all_day);
  const bool readable = for_each_line(text, [&](std::string_view line) {
    return chooser.add(line, static_cast<std::uint64_t>(line.data() - text.data()), line.size());
  });
  if (!readable) return std::nullopt;
  std::vector<CalendarEvent> events;
  for (const LinePlace& place : chooser.chosen()) {
    auto event = decode_kept_line(text.substr(place.offset, place.length), zone);
    if (!event) return std::nullopt;
    events.push_back(std::move(*event));
  }
  return events;
}

}  // namespace glimra
