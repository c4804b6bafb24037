#include "calendar/calendar_events.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "glimra/meeting_link.h"
#include "glimra/time_text.h"
#include "glimra/utf8.h"

namespace glimra {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

constexpr std::array<std::string_view, 8> kEventMembers{
    "id", "title", "summary", "description", "edit_url", "starts_at", "ends_at", "all_day"};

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
  // The tool's events carry their meeting only in their description, and no class.
  std::optional<std::string> meeting_url;
  if (raw.description) {
    const MeetingLinkCandidate description{.text = *raw.description};
    meeting_url = find_meeting_link({&description, 1});
  }
  return CalendarEvent{.title = std::move(title),
                       .description = std::move(raw.description),
                       .editUrl = std::move(raw.edit_url),
                       .start = ZonedMillis{zone, *start},
                       .end = ZonedMillis{zone, *end},
                       .id = raw.id,
                       .meeting_url = std::move(meeting_url)};
}

// "Now" on the events' scale. Event times are whole milliseconds, so comparing them with the
// millisecond that holds `now` gives the same answers as comparing with `now` itself.
MillisInstant whole_millisecond_of(const Instant& now) { return date::floor<milliseconds>(now); }

// Reads the tool's output as the parser goes: each event is built as a small document of its
// own, checked and turned into a CalendarEvent as soon as it closes, and then dropped, so that the
// whole output is never held as one document. On the way it finds members given twice where the
// format forbids it: `data` in the envelope and the known members of an event; other members are
// ignored, duplicates included. (The library's parser with a callback could find them too, but
// after every object it walks the whole enclosing array in search of values the callback
// dropped, which makes a long `data` array quadratic.) Any violation ends the parse.
class CalendarOutputReader {
 public:
  explicit CalendarOutputReader(const TimeZone* zone) : zone_(zone) {}

  // The events, once the parse has succeeded; nothing when the output lacked `data`.
  std::optional<std::vector<CalendarEvent>> take_events() {
    if (!data_seen_) return std::nullopt;
    return std::move(events_);
  }

  bool null() { return scalar([](Builder& b) { return b.null(); }); }
  bool boolean(bool value) { return scalar([&](Builder& b) { return b.boolean(value); }); }
  bool number_integer(Json::number_integer_t value) {
    return scalar([&](Builder& b) { return b.number_integer(value); });
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return scalar([&](Builder& b) { return b.number_unsigned(value); });
  }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return scalar([&](Builder& b) { return b.number_float(value, text); });
  }
  bool string(std::string& value) {
    return scalar([&](Builder& b) { return b.string(value); });
  }
  bool binary(Json::binary_t& value) {
    return scalar([&](Builder& b) { return b.binary(value); });
  }

  bool start_object(std::size_t size) {
    if (!open(/*is_object=*/true)) return false;
    if (containers_.back().role == Role::Event) {
      event_ = Json{};
      builder_.emplace(event_, /*allow_exceptions=*/false);
    }
    return !builder_ || builder_->start_object(size);
  }
  bool end_object() {
    const Role role = containers_.back().role;
    containers_.pop_back();
    if (!builder_) return true;
    if (!builder_->end_object()) return false;
    if (role != Role::Event) return true;
    builder_.reset();
    auto raw = read_raw_event(event_);
    if (!raw) return false;
    if (auto event = to_calendar_event(std::move(*raw), zone_)) {
      events_.push_back(std::move(*event));
    }
    return true;
  }
  bool start_array(std::size_t size) {
    if (!open(/*is_object=*/false)) return false;
    if (containers_.back().role == Role::Data) data_seen_ = true;
    return !builder_ || builder_->start_array(size);
  }
  bool end_array() {
    containers_.pop_back();
    return !builder_ || builder_->end_array();
  }
  bool key(std::string& key) { return note_key(key) && (!builder_ || builder_->key(key)); }
  template <typename Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const Exception& /*error*/) {
    return false;
  }

 private:
  using Builder = nlohmann::detail::json_sax_dom_parser<Json>;
  enum class Role : std::uint8_t { Envelope, Data, Event, Other };
  struct Container {
    Role role = Role::Other;
    bool last_key_is_data = false;  // in the envelope: the value that follows is `data`
    std::uint16_t seen = 0;         // the checked members met so far, one bit each
  };
  static constexpr std::uint16_t kDataBit = 1u << kEventMembers.size();

  // Where a value may stand outside an event: anywhere but as the document itself, as `data` or
  // as an element of `data`, which must be an object, an array and objects.
  bool may_stand_here(bool is_object, bool is_array) const {
    if (containers_.empty()) return is_object;
    const Container& parent = containers_.back();
    if (parent.role == Role::Envelope && parent.last_key_is_data) return is_array;
    if (parent.role == Role::Data) return is_object;
    return true;
  }

  template <typename Forward>
  bool scalar(Forward forward) {
    if (builder_) return forward(*builder_);
    return may_stand_here(/*is_object=*/false, /*is_array=*/false);
  }

  bool open(bool is_object) {
    if (builder_) {
      containers_.push_back({.role = Role::Other});
      return true;
    }
    if (!may_stand_here(is_object, !is_object)) return false;
    Role role = Role::Other;
    if (containers_.empty()) {
      role = Role::Envelope;
    } else if (const Container& parent = containers_.back();
               parent.role == Role::Envelope && parent.last_key_is_data) {
      role = Role::Data;
    } else if (parent.role == Role::Data) {
      role = Role::Event;
    }
    containers_.push_back({.role = role});
    return true;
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
      if (member != kEventMembers.end()) {
        bit = static_cast<std::uint16_t>(1u << (member - kEventMembers.begin()));
      }
    }
    if ((object.seen & bit) != 0) return false;
    object.seen |= bit;
    return true;
  }

  const TimeZone* zone_;
  std::vector<Container> containers_;
  Json event_;                     // the event being read
  std::optional<Builder> builder_;  // while inside an event
  std::vector<CalendarEvent> events_;
  bool data_seen_ = false;
};

}  // namespace

std::optional<std::vector<CalendarEvent>> parse_calendar_output(std::string_view output,
                                                                const TimeZone* zone) {
  // The JSON reader refuses a document with one ill-formed byte anywhere, and a calendar carries
  // text from invitations of every origin: one stray byte in a description must not hide the
  // meeting in progress.
  std::string repaired;
  if (!is_valid_utf8(output)) {
    repaired = to_valid_utf8(output);
    output = repaired;
  }
  CalendarOutputReader reader(zone);
  if (!Json::sax_parse(output.begin(), output.end(), &reader)) return std::nullopt;
  return reader.take_events();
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

namespace {

EventTiming timing_of(const CalendarEvent& event) {
  return {.start = event.start.get_sys_time(), .end = event.end.get_sys_time(), .free = event.free};
}

}  // namespace

const CalendarEvent* find_current_event(const std::vector<CalendarEvent>& events,
                                        const Instant& now) {
  return choose_current_event(events, whole_millisecond_of(now), timing_of);
}

const CalendarEvent* find_next_event(const std::vector<CalendarEvent>& events, const Instant& now) {
  return choose_next_event(events, whole_millisecond_of(now), timing_of);
}

double seconds_until_start(const CalendarEvent& event, const Instant& now) {
  const auto until = event.start.get_sys_time() - whole_millisecond_of(now);
  return until.count() > 0 ? static_cast<double>(until.count()) / 1000.0 : 0.0;
}

std::string event_row_key(const CalendarEvent& event) {
  if (!event.key.empty()) return fmt::format("{}{}", kCalendarEventRowKeyPrefix, event.key);
  return fmt::format("{}{}", kEventRowKeyPrefix, event.id);
}

bool is_event_row_key(std::string_view key) {
  return key.starts_with(kEventRowKeyPrefix) || key.starts_with(kCalendarEventRowKeyPrefix);
}

const std::optional<std::string>& event_page(const CalendarEvent& event) {
  return event.editUrl ? event.editUrl : event.url;
}

}  // namespace glimra
