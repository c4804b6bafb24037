#include "calendar_events.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "glimra/time_text.h"

namespace glimra {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

constexpr std::array<std::string_view, 8> kEventMembers{
    "id", "title", "summary", "description", "edit_url", "starts_at", "ends_at", "all_day"};

// Builds the document with the library's own DOM builder and finds, on the way, members given
// twice where the tool's format forbids it: `data` in the envelope and the known members of an
// event. Other members are ignored by the reader, duplicates included. The library's parser with
// a callback could find them too, but after every object it walks the whole enclosing array in
// search of values the callback dropped, which makes a long `data` array quadratic; here each
// event costs the same however many came before it.
class CalendarOutputReader {
 public:
  explicit CalendarOutputReader(Json& document) : builder_(document, /*allow_exceptions=*/false) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return builder_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return builder_.number_float(value, text);
  }
  bool string(std::string& value) { return builder_.string(value); }
  bool binary(Json::binary_t& value) { return builder_.binary(value); }
  bool start_object(std::size_t size) {
    open(/*is_object=*/true);
    return builder_.start_object(size);
  }
  bool end_object() {
    containers_.pop_back();
    return builder_.end_object();
  }
  bool start_array(std::size_t size) {
    open(/*is_object=*/false);
    return builder_.start_array(size);
  }
  bool end_array() {
    containers_.pop_back();
    return builder_.end_array();
  }
  // A repeated member ends the parse: the whole output is unreadable then.
  bool key(std::string& key) { return note_key(key) && builder_.key(key); }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  enum class Role : std::uint8_t { Envelope, Data, Event, Other };
  struct Container {
    Role role = Role::Other;
    bool last_key_is_data = false;  // in the envelope: the value that follows is `data`
    std::uint16_t seen = 0;         // the checked members met so far, one bit each
  };
  static constexpr std::uint16_t kDataBit = 1u << kEventMembers.size();

  void open(bool is_object) {
    Role role = Role::Other;
    if (containers_.empty()) {
      role = is_object ? Role::Envelope : Role::Other;
    } else if (const Container& parent = containers_.back();
               parent.role == Role::Envelope && parent.last_key_is_data && !is_object) {
      role = Role::Data;
    } else if (parent.role == Role::Data && is_object) {
      role = Role::Event;
    }
    containers_.push_back({.role = role});
  }

  // False when `key` repeats a checked member of the innermost object.
  bool note_key(std::string_view key) {
    Container& object = containers_.back();
    std::uint16_t bit = 0;
    if (object.role == Role::Envelope) {
      object.last_key_is_data = key == "data";
      if (object.last_key_is_data) bit = kDataBit;
    } else if (object.role == Role::Event) {
      const auto member = std::ranges::find(kEventMembers, key);
      if (member != kEventMembers.end()) bit = static_cast<std::uint16_t>(1u << (member - kEventMembers.begin()));
    }
    if ((object.seen & bit) != 0) return false;
    object.seen |= bit;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> builder_;
  std::vector<Container> containers_;
};

// A member that may be absent or null, or else must be a string. False when it is neither.
bool read_optional_text(const Json& event, const char* name, std::optional<std::string>& out) {
  const auto member = event.find(name);
  if (member == event.end() || member->is_null()) return true;
  if (!member->is_string()) return false;
  out = member->get<std::string>();
  return true;
}

struct RawEvent {
  std::int64_t id = 0;
  std::optional<std::string> title, summary, description, edit_url;
  std::string starts_at, ends_at;
  bool all_day = false;
};

std::optional<RawEvent> read_raw_event(const Json& event) {
  if (!event.is_object()) return std::nullopt;
  RawEvent raw;
  const auto id = event.find("id");
  if (id == event.end()) return std::nullopt;
  if (id->is_number_unsigned()) {
    const auto value = id->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    raw.id = static_cast<std::int64_t>(value);
  } else if (id->is_number_integer()) {
    raw.id = id->get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (!read_optional_text(event, "title", raw.title) ||
      !read_optional_text(event, "summary", raw.summary) ||
      !read_optional_text(event, "description", raw.description) ||
      !read_optional_text(event, "edit_url", raw.edit_url)) {
    return std::nullopt;
  }
  for (auto [name, out] : {std::pair{"starts_at", &raw.starts_at}, {"ends_at", &raw.ends_at}}) {
    const auto member = event.find(name);
    if (member == event.end() || !member->is_string()) return std::nullopt;
    *out = member->get<std::string>();
  }
  if (const auto all_day = event.find("all_day"); all_day != event.end() && !all_day->is_null()) {
    if (!all_day->is_boolean()) return std::nullopt;
    raw.all_day = all_day->get<bool>();
  }
  return raw;
}

std::optional<CalendarEvent> to_calendar_event(RawEvent raw, const TimeZone* zone) {
  if (raw.all_day) return std::nullopt;
  const auto start = parse_rfc3339_millis(raw.starts_at);
  if (!start) return std::nullopt;
  const auto end = parse_rfc3339_millis(raw.ends_at);
  if (!end || *end <= *start) return std::nullopt;

  std::string title = raw.title    ? std::move(*raw.title)
                      : raw.summary ? std::move(*raw.summary)
                                    : std::string{"Untitled event"};
  return CalendarEvent{std::move(title),         std::move(raw.description),
                       std::move(raw.edit_url),  ZonedMillis{zone, *start},
                       ZonedMillis{zone, *end},  raw.id};
}

// "Now" on the events' scale. Event times are whole milliseconds, so comparing them with the
// millisecond that holds `now` gives the same answers as comparing with `now` itself, and the
// clock's nanoseconds never have to stretch to an event's far-off year.
MillisInstant whole_millisecond_of(const Instant& now) { return date::floor<milliseconds>(now); }

}  // namespace

std::optional<std::vector<CalendarEvent>> parse_calendar_output(std::string_view output,
                                                                const TimeZone* zone) {
  Json document;
  CalendarOutputReader reader(document);
  if (!Json::sax_parse(output.begin(), output.end(), &reader) || !document.is_object()) {
    return std::nullopt;
  }
  const auto data = document.find("data");
  if (data == document.end() || !data->is_array()) return std::nullopt;

  std::vector<RawEvent> raw_events;
  raw_events.reserve(data->size());
  for (const Json& event : *data) {
    auto raw = read_raw_event(event);
    if (!raw) return std::nullopt;
    raw_events.push_back(std::move(*raw));
  }
  std::vector<CalendarEvent> events;
  for (RawEvent& raw : raw_events) {
    if (auto event = to_calendar_event(std::move(raw), zone)) events.push_back(std::move(*event));
  }
  return events;
}

std::vector<std::string> calendar_tool_arguments(const ZonedTime& now) {
  using namespace std::chrono;
  const auto day = hours{24};
  const ZonedTime before{now.get_time_zone(), now.get_sys_time() - day};
  const ZonedTime after{now.get_time_zone(), now.get_sys_time() + day};
  return {"event",      "list",  "--starts-on", format_local(before, "%Y-%m-%d"), "--ends-on",
          format_local(after, "%Y-%m-%d"), "--all", "--json"};
}

double event_elapsed(const CalendarEvent& event, const Instant& now) {
  const MillisInstant start = event.start.get_sys_time();
  const MillisInstant end = event.end.get_sys_time();
  const MillisInstant at = whole_millisecond_of(now);
  const auto length = (end - start).count();
  if (length <= 0) return at >= end ? 1.0 : 0.0;
  // Before the start the floor and the truncation of `now - start` differ, but both clamp to 0.
  const auto elapsed = (at - start).count();
  return std::clamp(static_cast<double>(elapsed) / static_cast<double>(length), 0.0, 1.0);
}

const CalendarEvent* find_current_event(const std::vector<CalendarEvent>& events,
                                        const Instant& now) {
  const MillisInstant at = whole_millisecond_of(now);
  const CalendarEvent* current = nullptr;
  for (const CalendarEvent& event : events) {
    const bool in_progress = event.start.get_sys_time() <= at && event.end.get_sys_time() > at;
    if (in_progress && (!current || event.end.get_sys_time() < current->end.get_sys_time())) {
      current = &event;
    }
  }
  return current;
}

std::string event_row_key(const CalendarEvent& event) {
  return fmt::format("yat-event:{}", event.id);
}

}  // namespace glimra
